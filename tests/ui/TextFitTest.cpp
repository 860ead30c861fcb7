/*
 * Tests ui::clippedTexts, which lists widgets whose text needs more width than they have, and
 * ui::makeRoomForTexts, which widens them and moves or shrinks what lies beside or below. The
 * forms are laid out by hand with fixed coordinates. The fixture's place() creates a widget with a
 * name, a text and a geometry, and labelNeeds() gives the width a label asks for, so a label can
 * be made a chosen number of pixels too narrow. The last test checks ui::minimumToShowChildren on
 * children fixed with ui::anchor.
 */
#include "ui/TextFit.h"
#include "ui/Anchors.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A form in fixed geometry, as the windows' forms are: widgets placed by coordinates.
class FixedForm : public ::testing::Test {
protected:
    template <typename W>
    W* place(QWidget* parent, const char* name, const QString& text, QRect geometry) {
        auto* widget = new W(parent);
        widget->setObjectName(QString::fromLatin1(name));
        if constexpr (std::is_same_v<W, QGroupBox>)
            widget->setTitle(text);
        else if constexpr (!std::is_same_v<W, QWidget>)
            widget->setText(text);
        widget->setGeometry(geometry);
        return widget;
    }
    static int labelNeeds(const QString& text) {
        QLabel probe(text);
        // The width is measured on a separate, parentless label that shows the same text.
        return probe.sizeHint().width();
    }

    QWidget form;
};

TEST_F(FixedForm, WhereTheFontFitsNothingMoves) {
    form.resize(400, 100);
    const QString text = QStringLiteral("Incepand cu data");
    // Four spare pixels, so the label fits and nothing counts as clipped.
    auto* label = place<QLabel>(&form, "label", text, QRect(8, 8, labelNeeds(text) + 4, 17));
    auto* edit = place<QLineEdit>(&form, "edit", QString(),
                                  QRect(label->geometry().right() + 4, 6, 120, 21));
    auto* button =
        place<QPushButton>(&form, "button", QStringLiteral("Cauta"), QRect(300, 6, 75, 25));
    const QList<QRect> before{label->geometry(), edit->geometry(), button->geometry()};
    EXPECT_TRUE(ui::clippedTexts(&form).empty());

    ui::makeRoomForTexts(&form);
    EXPECT_EQ((QList<QRect>{label->geometry(), edit->geometry(), button->geometry()}), before);
    EXPECT_EQ(form.size(), QSize(400, 100));
}

TEST_F(FixedForm, ANarrowLabelWidensAndWhatFollowsOnItsBandMovesAlong) {
    form.resize(500, 100);
    const QString text = QStringLiteral("Incepand cu data");
    const int short_ = 10;
    // Ten pixels short, so clippedTexts reports missing = 10 for this label.
    auto* label = place<QLabel>(&form, "label", text, QRect(8, 8, labelNeeds(text) - short_, 17));
    // A plain QWidget with no text stands for a box of fixed width, 2 px right of the label.
    auto* date =
        place<QWidget>(&form, "date", QString(), QRect(label->geometry().right() + 2, 6, 89, 23));
    auto* button =
        place<QPushButton>(&form, "button", QStringLiteral("Cauta"), QRect(200, 4, 75, 25));
    // below and aside lie at y 60, off the label's band of y 8 to 24, so they must not move.
    auto* below = place<QPushButton>(&form, "below", QStringLiteral("Jos"), QRect(150, 60, 75, 25));
    auto* aside = place<QPushButton>(&form, "aside", QStringLiteral("X"), QRect(400, 60, 75, 25));
    const QRect dateWas = date->geometry();
    const QRect buttonWas = button->geometry();

    const std::vector<ui::ClippedText> clipped = ui::clippedTexts(&form);
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].widget, QStringLiteral("label"));
    EXPECT_EQ(clipped[0].text, text);
    EXPECT_EQ(clipped[0].missing, short_);

    ui::makeRoomForTexts(&form);
    EXPECT_TRUE(ui::clippedTexts(&form).empty());
    EXPECT_EQ(label->width(), labelNeeds(text));
    EXPECT_EQ(label->pos(), QPoint(8, 8)) << "it widens to the right";
    EXPECT_EQ(date->geometry(), dateWas.translated(short_, 0)) << "a box of fixed width moves";
    EXPECT_EQ(button->geometry(), buttonWas.translated(short_, 0)) << "and what follows it too";
    EXPECT_EQ(below->geometry(), QRect(150, 60, 75, 25)) << "off the label's band";
    EXPECT_EQ(aside->geometry(), QRect(400, 60, 75, 25));
    EXPECT_EQ(form.size(), QSize(500, 100));
}

TEST_F(FixedForm, AStretchingBoxGivesUpTheRoomAndAColumnKeepsItsEdge) {
    // The login dialog's shape: labels in one column, boxes in the next, a button under them.
    form.setFixedSize(362, 158);
    const QString longest = QStringLiteral("UserName");
    // The label is 61 px wide, so short_ is how much more "UserName" needs; this depends on the
    // platform's font, which is why it is checked.
    const int short_ = labelNeeds(longest) - 61;
    ASSERT_GT(short_, 0) << "the fixture needs a label the platform's font does not fit";
    place<QLabel>(&form, "Label1", QStringLiteral("Company"), QRect(16, 24, 61, 16));
    place<QLabel>(&form, "Label2", longest, QRect(16, 56, 61, 16));
    auto* edit1 = place<QLineEdit>(&form, "Edit1", QString(), QRect(77, 22, 268, 21));
    auto* edit2 = place<QLineEdit>(&form, "Edit2", QString(), QRect(77, 54, 268, 21));
    auto* button =
        place<QPushButton>(&form, "Button1", QStringLiteral("Login"), QRect(77, 120, 75, 30));

    ui::makeRoomForTexts(&form);
    EXPECT_TRUE(ui::clippedTexts(&form).empty());
    // A line edit stretches, so Edit2 moves right by short_ and shrinks by the same amount,
    // keeping its right edge at 77 + 268 = 345.
    EXPECT_EQ(edit2->geometry(), QRect(77 + short_, 54, 268 - short_, 21))
        << "its right edge stays";
    // Edit1's own label needs no room, yet Edit1 moves as well: 54 − 22 = 32 px above Edit2, with
    // the same left edge.
    EXPECT_EQ(edit1->geometry(), edit2->geometry().translated(0, -32))
        << "the column keeps one left edge";
    // The button shares the column's left edge of 77 and moves with it, though it is not on the
    // label's band.
    EXPECT_EQ(button->geometry(), QRect(77 + short_, 120, 75, 30));
    EXPECT_EQ(form.size(), QSize(362, 158));
}

TEST_F(FixedForm, AWindowOfFixedSizeGrowsToKeepWhatMovesInside) {
    form.setFixedSize(300, 60);
    const QString text = QStringLiteral("Preluare fisier Excel cu incasari");
    auto* first = place<QPushButton>(&form, "first", text, QRect(8, 8, 150, 25));
    // The button's size hint less its 150 px width is how much its text lacks.
    const int short_ = first->sizeHint().width() - 150;
    ASSERT_GT(short_, 0);
    auto* last = place<QPushButton>(&form, "last", QStringLiteral("Cauta"), QRect(200, 8, 80, 25));

    ui::makeRoomForTexts(&form);
    EXPECT_EQ(last->geometry(), QRect(200 + short_, 8, 80, 25));
    // The right margin of 300 − (200 + 80) = 20 px is kept.
    EXPECT_EQ(form.size(), QSize(300 + short_, 60)) << "the right margin is kept";
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "and the size stays fixed";
}

TEST_F(FixedForm, AGroupBoxHoldsItsChildrenBelowItsCaptionAndPushesWhatIsUnderIt) {
    form.resize(400, 200);
    auto* box = place<QGroupBox>(&form, "box", QStringLiteral("Vizualizare incasari debCred"),
                                 QRect(8, 31, 281, 45));
    place<QPushButton>(box, "inside", QStringLiteral("Cauta"), QRect(199, 2, 75, 25));
    auto* under = place<QLineEdit>(&form, "under", QString(), QRect(8, 82, 380, 100));
    // The Expanding policy marks this widget as one that can give up height.
    under->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const std::vector<ui::ClippedText> clipped = ui::clippedTexts(&form);
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].widget, QStringLiteral("inside"));

    ui::makeRoomForTexts(&form);
    EXPECT_TRUE(ui::clippedTexts(&form).empty());
    const int grew = box->height() - 45;
    EXPECT_GT(grew, 0);
    EXPECT_EQ(box->pos(), QPoint(8, 31));
    // It moves down by grew and shrinks by the same amount, so its bottom stays at 182.
    EXPECT_EQ(under->geometry(), QRect(8, 82 + grew, 380, 100 - grew))
        << "a box that stretches gives up height";
}

TEST(MinimumToShowChildren, KeepsFixedChildrenWholeAndStretchingOnesAtTheirMinimum) {
    QWidget parent;
    parent.resize(1284, 456);
    auto* button = new QPushButton(QStringLiteral("Verificare"), &parent);
    button->setGeometry(655, 9, 150, 25);
    auto* grid = new QLineEdit(&parent);
    grid->setGeometry(8, 82, 1266, 335);
    grid->setMinimumSize(100, 120);
    ui::anchor(grid, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    auto* memo = new QLineEdit(&parent);
    memo->setGeometry(77, 423, 1197, 27);
    ui::anchor(memo, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);

    const QSize minimum = ui::minimumToShowChildren(&parent);
    // The button needs 655 + 150 plus an 8 px margin = 813; the grid needs 8 + 100 plus its right
    // margin 1284 − 1274 = 10, making 118; the larger, 813, wins.
    EXPECT_EQ(minimum.width(), std::max(655 + 150 + 8, 8 + 100 + 10));
    // The grid's top 82, its minimum height 120, and the 456 − 417 = 39 px below its bottom give
    // 241.
    EXPECT_EQ(minimum.height(), 82 + 120 + (456 - 417));
    parent.show(); // a hidden widget's children hear of its resize only when it shows
    parent.resize(minimum);
    // The grid keeps its left margin of 8 and right margin of 10, so it is 18 px narrower than the
    // parent and sits at its minimum height.
    EXPECT_EQ(grid->size(), QSize(minimum.width() - 18, 120));
    EXPECT_GE(memo->y(), grid->geometry().bottom()) << "the memo stays below the grid";
}

} // namespace
