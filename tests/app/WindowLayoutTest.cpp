// The windows as a person meets them: every text whole in the platform's fonts, readable against
// its background, boxes named for screen readers, Tab moving on, and no command cut off.
#include "app/u_fMenuTalvera.h"
#include "import/u_fTalvera.h"
#include "login/u_dmCon.h"
#include "login/u_frmLogin.h"
#include "support/Contrast.h"
#include "support/QtPrinters.h"
#include "ui/DateBox.h"
#include "ui/GridHeader.h"
#include "ui/GridView.h"
#include "ui/ProblemTint.h"
#include "ui/TextFit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTest>
#include <QTextCharFormat>

using testing_support::contrastRatio;

namespace {

// One line per clipped text, naming the widget, its text and the pixels it lacks, for the failure
// message.
std::string describe(const std::vector<ui::ClippedText>& clipped) {
    std::string out;
    for (const ui::ClippedText& c : clipped)
        out += c.widget.toStdString() + " (\"" + c.text.toStdString() + "\") lacks " +
               std::to_string(c.missing) + " px\n";
    return out;
}

// Pairs of widgets the form places side by side that cover each other.
std::string overlaps(const QWidget* root) {
    std::string out;
    // The root, then every widget under it: any of them may be a parent of widgets placed by hand.
    QList<const QWidget*> parents{root};
    for (const QWidget* w : root->findChildren<QWidget*>())
        parents.append(w);
    for (const QWidget* parent : parents) {
        // Only parents without a layout are checked, and of those only plain frames, group boxes
        // and the root, compared by exact class name so that subclasses are skipped; a layout
        // keeps its own children apart.
        if (parent->layout() ||
            !(parent->metaObject()->className() == QByteArray("QFrame") ||
              parent->metaObject()->className() == QByteArray("QGroupBox") || parent == root))
            continue;
        const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Each unordered pair of children is compared once, j always after i.
        for (int i = 0; i < children.size(); ++i) {
            for (int j = i + 1; j < children.size(); ++j) {
                // A child that is a window has its geometry on the screen, not in its parent, so
                // it is left out.
                if (!children[i]->isWindow() && !children[j]->isWindow() &&
                    children[i]->geometry().intersects(children[j]->geometry()))
                    out += children[i]->objectName().toStdString() + " covers " +
                           children[j]->objectName().toStdString() + "\n";
            }
        }
    }
    return out;
}

// Every push button under `window` lies wholly inside the window's area.
std::string buttonsCutOff(const QWidget* window) {
    std::string out;
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        // Buttons hidden with their panel cannot be cut off on screen and are skipped.
        if (!button->isVisibleTo(window))
            continue;
        // The button's area in the window's coordinates, so that buttons nested in panels compare
        // with window->rect().
        const QRect area(button->mapTo(window, QPoint(0, 0)), button->size());
        if (!window->rect().contains(area))
            out += button->objectName().toStdString() + "\n";
    }
    return out;
}

// Members are built in order: the module, then the main window over it, then the two pointers into
// forms the main window owns; no test logs in.
class Windows : public ::testing::Test {
protected:
    TdmCon dm{[] { return login::DeploymentConfig{}; }};
    TfMenuTalvera mainWindow{dm};
    TfTalvera* importWindow = &mainWindow.fTalvera();
    TfrmLogin* dialog = &mainWindow.frmLogin();
};

TEST_F(Windows, EveryTextIsShownWholeAndNothingCoversAnything) {
    importWindow->show();
    importWindow->Panel2->show(); // the preview panel's texts too
    for (QWidget* window : std::initializer_list<QWidget*>{&mainWindow, dialog, importWindow}) {
        SCOPED_TRACE(window->objectName().toStdString());
        // clippedTexts is run a second time only to word the failure.
        EXPECT_TRUE(ui::clippedTexts(window).empty()) << describe(ui::clippedTexts(window));
        EXPECT_EQ(overlaps(window), "");
    }
    // The grid's column captions too, in its header's font.
    const auto* header =
        static_cast<const ui::GridHeader*>(importWindow->cxGrid1->table()->horizontalHeader());
    for (int section = 0; section < header->count(); ++section) {
        const QString caption = header->model()->headerData(section, Qt::Horizontal).toString();
        // captionWidth includes the room for the sort indicator, so a section equal to it shows
        // its caption whole.
        EXPECT_GE(header->sectionSize(section), header->captionWidth(caption))
            << caption.toStdString();
    }
}

// The date box shows the widest date it writes whole, in the line edit's own text area.
TEST_F(Windows, TheDateBoxShowsAWholeDate) {
    importWindow->show();
    ui::DateBox* box = importWindow->cxDateEditDataIncep;
    // The text measured below is the box's own writing of this date.
    box->setDateValue(QDate(2088, 12, 28));
    QLineEdit* edit = box->lineEdit();
    QStyleOptionFrame option;
    option.initFrom(edit);
    // Set as QLineEdit sets it for its own frame; left at zero, subElementRect would give the text
    // area of a frameless edit, wider than the real one.
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    // Subtracting the margins shrinks the rectangle by the text margins the box sets, leaving the
    // room its text really has.
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit) -
        edit->textMargins();
    // The line edit keeps 2 pixels a side inside its contents for the cursor.
    EXPECT_GE(contents.width() - 4, edit->fontMetrics().horizontalAdvance(edit->text()))
        << edit->text().toStdString() << " in a box " << edit->width() << " px wide";
}

// The calendar's days read against its white: the selected one, the weekend's and the other
// months'.
TEST_F(Windows, TheCalendarsDaysReadAgainstTheirBackground) {
    importWindow->show();
    ui::DateBox* box = importWindow->cxDateEditDataIncep;
    // The calendar is opened first; calendar() is then checked before use.
    box->dropCalendar();
    QCalendarWidget* calendar = box->calendar();
    ASSERT_NE(calendar, nullptr);
    const QPalette p = calendar->palette();
    const QColor white = p.color(QPalette::Base);
    EXPECT_GE(contrastRatio(p.color(QPalette::Active, QPalette::HighlightedText),
                            p.color(QPalette::Active, QPalette::Highlight)),
              4.5);
    // The Disabled group's text colour is what the calendar uses for the days of the other months.
    EXPECT_GE(contrastRatio(p.color(QPalette::Disabled, QPalette::Text), white), 4.5)
        << "the other months' days";
    for (const auto day : {Qt::Saturday, Qt::Sunday})
        EXPECT_GE(contrastRatio(calendar->weekdayTextFormat(day).foreground().color(), white), 4.5)
            << "weekend";
    EXPECT_GE(contrastRatio(p.color(QPalette::Active, QPalette::Text), white), 4.5);
    // The calendar popup is closed again so it does not stay open past the test.
    calendar->close();
}

TEST_F(Windows, TheImportWindowStopsShrinkingBeforeACommandIsCutOff) {
    importWindow->show();
    // The preview panel changes how tall the window must be, so both states are checked.
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "with the preview" : "without the preview");
        importWindow->Panel2->setVisible(preview);
        // 500 x 300 is below what the commands need: the window must refuse the width, keep every
        // button inside it, and keep the grid at least at its minimum height.
        importWindow->resize(500, 300);
        QApplication::processEvents();
        EXPECT_GT(importWindow->width(), 500) << "the commands need more";
        EXPECT_EQ(buttonsCutOff(importWindow), "");
        EXPECT_GE(importWindow->cxGrid1->height(),
                  importWindow->cxGrid1->minimumSizeHint().height());
        EXPECT_GE(importWindow->cxDBMemo1->y(), importWindow->cxGrid1->geometry().bottom())
            << "the memo under the grid";
    }
}

TEST_F(Windows, TheGridsTextReadsAgainstEveryBackground) {
    importWindow->show();
    const QTableView* table = importWindow->cxGrid1->table();
    // The Inactive group is the one painted while the table has no focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        SCOPED_TRACE(group == QPalette::Active ? "focused" : "without focus");
        const QPalette p = table->palette();
        EXPECT_GE(contrastRatio(p.color(group, QPalette::Text), p.color(group, QPalette::Base)),
                  4.5)
            << "even rows";
        EXPECT_GE(
            contrastRatio(p.color(group, QPalette::Text), p.color(group, QPalette::AlternateBase)),
            4.5)
            << "odd rows";
        // A row with a problem noted paints problemTint() under the same text colour.
        EXPECT_GE(contrastRatio(p.color(group, QPalette::Text), ui::problemTint()), 4.5)
            << "rows with a problem";
        EXPECT_GE(contrastRatio(p.color(group, QPalette::HighlightedText),
                                p.color(group, QPalette::Highlight)),
                  4.5)
            << "the current row";
    }
    const auto& header =
        static_cast<const ui::GridHeader*>(table->horizontalHeader())->sectionStyle();
    // Both colours must be set in the header's style before they are dereferenced.
    ASSERT_TRUE(header.text && header.background);
    EXPECT_GE(contrastRatio(*header.text, *header.background), 4.5) << "column captions";
    // The labels of every window against the window's own background.
    for (QWidget* window : std::initializer_list<QWidget*>{&mainWindow, dialog, importWindow}) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            // A label's palette from a style sheet is applied when it is polished, which a label
            // in a window never shown has not been yet.
            label->ensurePolished();
            EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText),
                                    window->palette().color(QPalette::Window)),
                      4.5)
                << label->objectName().toStdString() << " in "
                << window->objectName().toStdString();
        }
    }
}

TEST_F(Windows, TheLoginBoxesAreNamedByTheirLabels) {
    const std::initializer_list<std::pair<const char*, QLineEdit*>> boxes{
        {"Label1", dialog->Edit1}, {"Label2", dialog->Edit2}, {"Label3", dialog->Edit3}};
    for (const auto& [labelName, box] : boxes) {
        const auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(labelName));
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->text().isEmpty());
        // A screen reader names the box by its accessible name, which must match the label; the
        // buddy makes the label's shortcut focus the box.
        EXPECT_EQ(box->accessibleName(), label->text());
        EXPECT_EQ(label->buddy(), box);
    }
}

TEST_F(Windows, TabLeavesTheGridAndTheMemo) {
    importWindow->show();
    // hasFocus() answers true only in the active window, so the import window is made active
    // first.
    QApplication::setActiveWindow(importWindow);
    QTableView* table = importWindow->cxGrid1->table();
    table->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(table->hasFocus());
    // Tab must leave the grid instead of moving from cell to cell inside the table.
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_FALSE(importWindow->cxGrid1->isAncestorOf(QApplication::focusWidget()))
        << "focus went to " << QApplication::focusWidget()->objectName().toStdString();
    // The filter boxes above the rows are reached with Up, and left with Down.
    table->setFocus(Qt::OtherFocusReason);
    // Up from the table puts focus on the filter box named filter_data_ch_inc, and Down from it
    // brings focus back to the table.
    QTest::keyClick(table, Qt::Key_Up);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("filter_data_ch_inc"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(table->hasFocus());

    QPlainTextEdit* memo = importWindow->cxDBMemo1;
    memo->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(memo->hasFocus());
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_FALSE(memo->hasFocus());
    // The memo stays empty: the Tab moved focus instead of being inserted as a character.
    EXPECT_EQ(memo->toPlainText(), QString()) << "the Tab was not typed into it";
}

} // namespace
