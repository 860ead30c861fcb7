/*
 * Compares ui::GridCellDelegate with QStyledItemDelegate by painting the same cell with each onto
 * a white image and measuring the pixels of the text colour. paintCell builds one style option
 * from the view, so both delegates are given identical input; inkOf finds the bounding box and the
 * count of pixels of one exact colour. For each of the four columns, unselected and then selected,
 * the test requires the boxes to agree within a pixel and the counts within about a tenth.
 */
#include "ui/GridCellDelegate.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// A cell painted by a delegate onto a blank image.
QImage paintCell(const QAbstractItemDelegate& delegate, QTableView& view, const QModelIndex& index,
                 bool selected) {
    // The option is built by hand rather than taken from the view, so both delegates get exactly
    // the same one; initFrom takes the viewport's palette, which carries the colours set by the
    // test.
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = QRect(0, 0, view.columnWidth(index.column()), view.rowHeight(index.row()));
    option.font = view.font();
    option.state |= QStyle::State_Enabled | QStyle::State_Active;
    if (selected)
        option.state |= QStyle::State_Selected;
    // The selection fill then covers the whole rectangle, including any decoration area.
    option.showDecorationSelected = true;
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    // A plain white background means that any pixel in the text colour can only come from the text
    // itself.
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

// Where the text's colour is, and how much of it: the cell's "ink".
struct Ink {
    QRect box;
    int pixels = 0;
};

Ink inkOf(const QImage& image, const QColor& colour) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only exact matches count: antialiased edge pixels come out in blended shades, so
            // pixels measures the solid core of the glyphs.
            if (image.pixelColor(x, y) == colour) {
                ink.box |= QRect(x, y, 1, 1);
                ++ink.pixels;
            }
        }
    }
    return ink;
}

// The cells look as the style's own delegate paints them: the same text in the same place and
// colour, aligned and cut the same way, selected or not.
TEST(GridCellDelegate, PaintsCellsAsTheStylesDelegateDoes) {
    QStandardItemModel model(1, 4);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("Partener 5")));
    auto* amount = new QStandardItem(QStringLiteral("1250.5"));
    amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.setItem(0, 1, amount);
    model.setItem(0, 2,
                  new QStandardItem(QStringLiteral(
                      "Factura \"F99999\" nu exista in ZUV, nici in registrul vechi")));
    model.setItem(0, 3, new QStandardItem(QStringLiteral("doua\nranduri")));
    QTableView view;
    // With wrapping off, long text is cut rather than wrapped, so both delegates must cut it in
    // the same way.
    view.setWordWrap(false);
    view.setModel(&model);
    // At 90 px the long message in column 2 cannot fit, which puts the elided case to the test.
    view.setColumnWidth(2, 90);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Text, QColor(0x00, 0x00, 0x00));
    palette.setColor(QPalette::Highlight, QColor(0x31, 0x6A, 0xC5));
    // Nearly white (0xFFFFFE) rather than pure white, so selected text cannot be confused with the
    // white fill of the image.
    palette.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFE));
    view.setPalette(palette);
    view.show();

    const QStyledItemDelegate styles;
    const ui::GridCellDelegate ours;
    for (bool selected : {false, true}) {
        const QColor text = selected ? QColor(0xFF, 0xFF, 0xFE) : QColor(0x00, 0x00, 0x00);
        for (int column = 0; column < model.columnCount(); ++column) {
            SCOPED_TRACE(model.item(0, column)->text().toStdString() +
                         (selected ? ", selected" : ""));
            const QModelIndex index = model.index(0, column);
            const QImage theirs = paintCell(styles, view, index, selected);
            const QImage mine = paintCell(ours, view, index, selected);
            if (selected) {
                // Pixel (1,1) lies inside the selection fill and away from any text.
                EXPECT_EQ(mine.pixelColor(1, 1), theirs.pixelColor(1, 1))
                    << "the selection's background";
            }
            const Ink expected = inkOf(theirs, text);
            const Ink got = inkOf(mine, text);
            // Requires the reference delegate to have painted some text; otherwise two empty boxes
            // would compare equal.
            ASSERT_GT(expected.pixels, 0);
            EXPECT_LE(std::abs(got.box.left() - expected.box.left()), 1);
            EXPECT_LE(std::abs(got.box.right() - expected.box.right()), 1);
            EXPECT_LE(std::abs(got.box.top() - expected.box.top()), 1);
            EXPECT_LE(std::abs(got.box.bottom() - expected.box.bottom()), 1);
            // The tolerance grows with the text: for 200 reference pixels it is 200/10 + 2 = 22.
            EXPECT_NEAR(got.pixels, expected.pixels, expected.pixels / 10 + 2) << "the same text";
        }
    }
}

} // namespace
