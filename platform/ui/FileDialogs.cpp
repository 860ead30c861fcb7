/*
 * Hands out the file dialogs through FileDialogs::current(): QFileDialog by default, or whatever
 * install() last set, until install(nullptr) brings the default back.
 */
#include "ui/FileDialogs.h"

#include <QFileDialog>

namespace ui {

namespace {

class WidgetFileDialogs final : public FileDialogs {
public:
    QString openFileName(QWidget* parent) override { return QFileDialog::getOpenFileName(parent); }
    QString saveFileName(QWidget* parent, const QString& caption,
                         const QString& proposed) override {
        // Offers only .xlsx files and does not ask before overwriting; that is left to the caller.
        return QFileDialog::getSaveFileName(parent, caption, proposed,
                                            QStringLiteral("Registre Excel (*.xlsx)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
};

// Not owned: install keeps only the pointer.
FileDialogs* installed = nullptr;

} // namespace

FileDialogs& FileDialogs::current() {
    static WidgetFileDialogs real;
    return installed ? *installed : real;
}

void FileDialogs::install(FileDialogs* dialogs) {
    installed = dialogs;
}

} // namespace ui
