#include "ui/GridHeader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// The sections show the style's colours: the background where no text is, the text colour in the
// caption and in the sort indicator, and nothing of the style's own drawing.
TEST(GridHeader, PaintsSectionsInTheStylesColours)
{
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("data_ch_inc"), QStringLiteral("nr_ch_inc")});
    QTableView view;
    auto* header = new ui::GridHeader(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.setModel(&model);
    const QColor background(0x31, 0x6A, 0xC5);
    QFont bold = view.font();
    bold.setBold(true);
    header->setSectionStyle({background, QColor(Qt::white), bold});
    header->resizeSection(0, 120);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(1, Qt::DescendingOrder);
    view.resize(400, 200);
    view.show();

    const QImage shot = header->grab().toImage();
    const int middle = header->height() / 2;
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
    EXPECT_TRUE(whiteIn(secondEnd - 12, secondEnd - 3)) << "the sort indicator";
    EXPECT_FALSE(whiteIn(110, 118)) << "no sort indicator on the first section";
}

} // namespace
