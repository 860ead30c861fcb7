/*
 * Tests ui::GridHeader in two ways. One test grabs the header as an image and checks pixel colours
 * in the background, in the caption and in the sort indicator. The other installs an event filter
 * on the header's viewport that counts paint events, showing that changes of the selected row
 * repaint no section.
 */
#include "ui/GridHeader.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// The sections show the style's colours: the background where no text is, the text colour in the
// caption and in the sort indicator, and nothing of the style's own drawing.
TEST(GridHeader, PaintsSectionsInTheStylesColours) {
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("data_ch_inc"), QStringLiteral("nr_ch_inc")});
    QTableView view;
    auto* header = new ui::GridHeader(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.setModel(&model);
    const QColor background(0x31, 0x6A, 0xC5);
    QFont bold = view.font();
    bold.setBold(true);
    // The style gives a background, a text colour and a font: white bold text on blue.
    header->setSectionStyle({background, QColor(Qt::white), bold});
    header->resizeSection(0, 120);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(1, Qt::DescendingOrder);
    view.resize(400, 200);
    view.show();

    const QImage shot = header->grab().toImage();
    const int middle = header->height() / 2;
    // x = 110 lies inside section 0, which was resized to 120, and past its short caption.
    EXPECT_EQ(shot.pixelColor(110, middle), background) << "right of the caption";
    EXPECT_EQ(shot.pixelColor(60, 1), background) << "above the caption";
    const auto whiteIn = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < shot.height(); ++y) {
                if (shot.pixelColor(x, y) == QColor(Qt::white))
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(whiteIn(3, 60)) << "the caption";
    const int second = header->sectionViewportPosition(1);
    const int secondEnd = second + header->sectionSize(1);
    // The indicator is looked for in a strip 12 to 3 px from the right end of section 1, the
    // sorted column.
    EXPECT_TRUE(whiteIn(secondEnd - 12, secondEnd - 3)) << "the sort indicator";
    // The same strip of section 0 (110 to 118 of its 120 px) must show no white, since only
    // section 1 is sorted.
    EXPECT_FALSE(whiteIn(110, 118)) << "no sort indicator on the first section";
}

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint event go on to the widget, so counting changes nothing.
        return false;
    }
};

// The sections look the same whatever is selected: selecting another row repaints none of them.
TEST(GridHeader, ASelectionChangeRepaintsNoSection) {
    QStandardItemModel model(5, 3);
    QTableView view;
    auto* header = new ui::GridHeader(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(400, 200);
    view.show();
    // The first current index is set, and its paints are processed, before counting starts, so
    // only later selection changes are counted.
    view.setCurrentIndex(model.index(0, 0));
    QApplication::processEvents();

    PaintCount count(header->viewport());
    for (int row = 1; row < 5; ++row) {
        view.setCurrentIndex(model.index(row, 0));
        QApplication::processEvents();
    }
    EXPECT_EQ(count.paints, 0);
    // A forced update must give exactly one paint, which proves that the filter does see paints,
    // so the zero above means that none happened.
    header->viewport()->update();
    QApplication::processEvents();
    EXPECT_EQ(count.paints, 1) << "the count sees a repaint";
}

} // namespace
