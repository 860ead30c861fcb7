/*
 * Tests how errors and messages reach the user. ui::guarded wraps handlers, and what they throw
 * ends up as the error texts collected in a RecordingMessageBoxes. Real ui::MessageDialog boxes
 * are read and closed from a zero-delay timer while they are modal. A long message with its
 * details is measured against the screen, and ui::RomanianQtTexts is installed as a translator to
 * check Qt's own texts.
 */
#include "ui/MessageBoxes.h"
#include "core/AppError.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"
#include "ui/HandlerGuard.h"
#include "ui/MessageDialog.h"
#include "ui/RomanianQtTexts.h"
#include "ui/ScreenFit.h"

#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

TEST(HandlerGuard, ShowsWhatEscapesAHandlerAndStopsIt) {
    testing_support::RecordingMessageBoxes boxes;
    QWidget window;
    bool after = false;
    auto handler = ui::guarded(&window, [&] {
        throw core::AppError(QStringLiteral("User, Password eronate"));
        after = true;
    });
    EXPECT_NO_THROW(handler());
    EXPECT_NO_THROW(handler(true)); // a signal's argument is dropped
    EXPECT_FALSE(after);
    // Each call records one error, with a full stop added to the message, so two calls give two
    // identical entries.
    EXPECT_EQ(boxes.errors, (QStringList{QStringLiteral("User, Password eronate."),
                                         QStringLiteral("User, Password eronate.")}));
}

TEST(HandlerGuard, SurvivesErrorsThatAreNotExceptions) {
    testing_support::RecordingMessageBoxes boxes;
    // The parent may be null, and a thrown int, which is no exception class, still becomes a
    // generic message.
    auto handler = ui::guarded(nullptr, [] { throw 42; });
    EXPECT_NO_THROW(handler());
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("Eroare necunoscuta.")});
}

// The real boxes: caption, icon, buttons and text, read off the box while it is up.
TEST(WidgetMessageBoxes, CaptionIsTheApplicationTitle) {
    QString title;
    QString text;
    std::optional<ui::MessageDialog::Kind> kind;
    QString accept;
    bool question = true;
    bool withDetails = true;
    // showError blocks while its box is modal; this callback runs inside the box's own event loop,
    // and accept() ends that loop so the call returns.
    const auto readAndClose = [&] {
        auto* box = qobject_cast<ui::MessageDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        kind = box->kind();
        accept = box->acceptButton()->text();
        // Only a question has a reject button, so its absence marks a plain message.
        question = box->rejectButton() != nullptr;
        withDetails = box->detailsButton() != nullptr;
        box->accept();
    };
    // A single-shot timer fires once, so it is armed again before each box; with a delay of 0 it
    // fires as soon as the modal loop processes events.
    QTimer::singleShot(0, readAndClose);
    ui::showError(nullptr, core::AppError(QStringLiteral("Companie inexistenta")));
    EXPECT_EQ(title, QStringLiteral("wtalvera"));
    EXPECT_EQ(text, QStringLiteral("Companie inexistenta."));
    EXPECT_EQ(kind, ui::MessageDialog::Kind::Error);
    EXPECT_EQ(accept, QStringLiteral("OK"));
    EXPECT_FALSE(question);
    EXPECT_FALSE(withDetails);

    // The same reader runs again and overwrites the values read from the first box.
    QTimer::singleShot(0, readAndClose);
    // Information is shown as given: no full stop is added.
    ui::showInformation(nullptr, QStringLiteral("Fisierul Excel a fost preluat"));
    EXPECT_EQ(title, QStringLiteral("wtalvera"));
    EXPECT_EQ(text, QStringLiteral("Fisierul Excel a fost preluat"));
    EXPECT_EQ(kind, ui::MessageDialog::Kind::Information);
}

// A question is answered in Romanian, and Enter alone answers "Nu".
TEST(WidgetMessageBoxes, AQuestionIsDaOrNuAndEnterSaysNu) {
    for (const bool yes : {true, false}) {
        QString texts;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<ui::MessageDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->rejectButton(), nullptr);
            texts = box->acceptButton()->text() + QLatin1Char('/') + box->rejectButton()->text();
            if (yes)
                box->acceptButton()->click();
            else
                QTest::keyClick(box, Qt::Key_Return);
        });
        // The timer finds a real ui::MessageDialog as the active modal widget, so confirm() here
        // shows an actual box.
        EXPECT_EQ(ui::MessageBoxes::current().confirm(nullptr, QStringLiteral("Stergeti?")), yes);
        EXPECT_EQ(texts, QStringLiteral("Da/Nu"));
    }
}

// However long the text and the details, the box stays on its screen: both scroll in their own
// areas, and every line can be reached.
TEST(MessageDialog, ALongMessageAndItsDetailsStayOnTheScreen) {
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral(
                     "Randul %1 din fisier are o problema care trebuie corectata inainte "
                     "de o noua preluare a fisierului.")
                     .arg(i);
    // The text has 30 lines and the details 60, each long enough to wrap on most screens, so both
    // are taller than the screen's available space.
    const QString text = lines.mid(0, 30).join(QLatin1Char('\n'));
    const QString details = lines.join(QLatin1Char('\n'));
    ui::MessageDialog box(ui::MessageDialog::Kind::Information, text, details, nullptr);
    box.show();
    QApplication::processEvents();
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    const auto onScreen = [&] {
        // The window manager's title bar is added above the box.
        const QRect frame(box.frameGeometry().topLeft(),
                          box.size().grownBy(ui::expectedFrame(&box)));
        return available.contains(frame);
    };
    EXPECT_TRUE(onScreen()) << box.width() << "x" << box.height() << " on " << available.width()
                            << "x" << available.height();
    ASSERT_NE(box.detailsButton(), nullptr);
    EXPECT_EQ(box.detailsButton()->text(), QStringLiteral("Arata detaliile..."));
    QTest::mouseClick(box.detailsButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(box.detailsBox()->isVisible());
    EXPECT_EQ(box.detailsButton()->text(), QStringLiteral("Ascunde detaliile..."));
    EXPECT_TRUE(onScreen()) << box.width() << "x" << box.height() << " on " << available.width()
                            << "x" << available.height();
    EXPECT_EQ(box.details(), details);
    EXPECT_TRUE(box.detailsBox()->isReadOnly());
    // What does not show is reached by scrolling: the text's area and the details' box.
    const QWidget* shownText = box.textArea()->widget();
    // hidden is how many pixels of the text widget lie below the visible viewport; the scroll
    // range must reach at least that far.
    const int hidden = shownText->height() - box.textArea()->viewport()->height();
    EXPECT_GE(box.textArea()->verticalScrollBar()->maximum(), hidden);
    // The scroll bar is shown exactly when some of the text is hidden.
    EXPECT_EQ(box.textArea()->verticalScrollBar()->isVisible(), hidden > 0);
    EXPECT_GE(box.textArea()->viewport()->width(), shownText->width()) << "no line cut at the side";
    EXPECT_GT(box.detailsBox()->verticalScrollBar()->maximum(), 0);
}

// Qt's own file dialog and standard buttons read in Romanian once the texts are installed.
TEST(RomanianQtTexts, TheFileDialogAndTheStandardButtonsSpeakRomanian) {
    ui::RomanianQtTexts texts;
    // The translator is installed for the whole application, so it is removed at the end to leave
    // later tests in the process untranslated.
    QCoreApplication::installTranslator(&texts);
    QFileDialog dialog(nullptr);
    // A non-native dialog builds Qt's own widgets, which can then be found by object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* name = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("&Nume fisier:"));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Renunta"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "Select All"),
              QStringLiteral("Selecteaza tot"));
    // A source text that has no entry comes back unchanged.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "not a text of Qt's"),
              QStringLiteral("not a text of Qt's"))
        << "what is not in the table stays as it is";
    QCoreApplication::removeTranslator(&texts);
}

} // namespace
