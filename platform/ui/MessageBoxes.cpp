/*
 * Routes the program's error, information and question boxes through one replaceable MessageBoxes
 * object. By default current() returns widget boxes that show each message as a modal
 * MessageDialog; install() puts another implementation in their place, and showError and
 * showInformation always go through current(), so they follow whatever is installed.
 */
#include "ui/MessageBoxes.h"

#include "core/AppError.h"
#include "core/MessageText.h"

#include "ui/MessageDialog.h"

namespace ui {

namespace {

// Each call blocks in exec() until the dialog closes; confirm is true only for Accepted, so Escape
// or closing the window counts as no.
class WidgetMessageBoxes final : public MessageBoxes {
public:
    void error(QWidget* parent, const QString& text) override {
        MessageDialog(MessageDialog::Kind::Error, text, QString(), parent).exec();
    }
    void errorWithDetails(QWidget* parent, const QString& text, const QString& details) override {
        MessageDialog(MessageDialog::Kind::Error, text, details, parent).exec();
    }
    void information(QWidget* parent, const QString& text) override {
        MessageDialog(MessageDialog::Kind::Information, text, QString(), parent).exec();
    }
    void informationWithDetails(QWidget* parent, const QString& text,
                                const QString& details) override {
        MessageDialog(MessageDialog::Kind::Information, text, details, parent).exec();
    }
    bool confirm(QWidget* parent, const QString& text) override {
        return MessageDialog(MessageDialog::Kind::Question, text, QString(), parent).exec() ==
               QDialog::Accepted;
    }
};

// Not owned: whoever calls install must keep the object alive while it is set, and
// install(nullptr) brings back the widget boxes.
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
    // Only an AppError with non-empty details gets a details pane; any other exception shows just
    // its text.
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
