#include "ui/MessageBoxes.h"

#include "core/AppError.h"
#include "core/MessageText.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace ui {

namespace {

class WidgetMessageBoxes final : public MessageBoxes {
public:
    void error(QWidget* parent, const QString& text) override {
        QMessageBox::critical(parent, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    }
    void errorWithDetails(QWidget* parent, const QString& text, const QString& details) override {
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                        QMessageBox::Ok, parent);
        box.setDetailedText(details);
        box.exec();
    }
    void information(QWidget* parent, const QString& text) override {
        QMessageBox::information(parent, QCoreApplication::applicationName(), text,
                                 QMessageBox::Ok);
    }
    void informationWithDetails(QWidget* parent, const QString& text,
                                const QString& details) override {
        QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(), text,
                        QMessageBox::Ok, parent);
        box.setDetailedText(details);
        box.exec();
    }
    bool confirm(QWidget* parent, const QString& text) override {
        return QMessageBox::question(parent, QCoreApplication::applicationName(), text,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
};

MessageBoxes* installed = nullptr;

} // namespace

MessageBoxes& MessageBoxes::current() {
    static WidgetMessageBoxes real;
    return installed ? *installed : real;
}

void MessageBoxes::install(MessageBoxes* boxes) {
    installed = boxes;
}

void showError(QWidget* parent, const std::exception& error) {
    const QString text = core::displayText(core::innermostMessage(error));
    const auto* app = dynamic_cast<const core::AppError*>(&error);
    if (app && !app->details().isEmpty())
        MessageBoxes::current().errorWithDetails(parent, text, app->details());
    else
        MessageBoxes::current().error(parent, text);
}

void showInformation(QWidget* parent, const QString& text) {
    MessageBoxes::current().information(parent, text);
}

void showInformation(QWidget* parent, const QString& text, const QString& details) {
    if (details.isEmpty())
        MessageBoxes::current().information(parent, text);
    else
        MessageBoxes::current().informationWithDetails(parent, text, details);
}

} // namespace ui
