#pragma once

#include <QString>

class QWidget;

namespace ui {

// The open-file and save-file dialogs, behind a seam so that tests can answer them without a
// modal loop. The real open dialog has no filter, title or start folder of its own.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen file, or an empty text when the user cancelled.
    virtual QString openFileName(QWidget* parent) = 0;
    // The .xlsx file to write, under the title `caption`, proposed as `proposed`, or an empty
    // text when the user cancelled. The dialog does not ask about a file that exists: the caller
    // does.
    virtual QString saveFileName(QWidget* parent, const QString& caption,
                                 const QString& proposed) = 0;

    static FileDialogs& current();
    // nullptr restores the real dialog. Not owned.
    static void install(FileDialogs* dialogs);
};

} // namespace ui
