#include "ui/GridHeader.h"

#include <QPainter>
#include <QPolygon>

namespace ui {

namespace {

// A caption's distance from its section's edges, and the sort triangle's half width.
constexpr int captionInset = 3;
constexpr int indicatorSize = 4;
constexpr int indicatorRoom = 2 * indicatorSize + 2;

} // namespace

GridHeader::GridHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    // Clickable as the table view's own headers are. Sections are not highlighted with the
    // selection: they are painted flat whatever it is, and a highlighting header repaints
    // every caption at each move of the current row.
    setSectionsClickable(true);
    setHighlightSections(false);
}

void GridHeader::setSectionStyle(const GridStyle& style) {
    m_style = style;
    if (style.font)
        setFont(*style.font); // section sizes follow the font too
    viewport()->update();
}

int GridHeader::captionWidth(const QString& caption) const {
    // The section's right-hand line takes a pixel.
    return fontMetrics().horizontalAdvance(caption) + 2 * captionInset + indicatorRoom + 1;
}

void GridHeader::selectionChanged(const QItemSelection&, const QItemSelection&) {}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid())
        return;
    const QColor background = m_style.background.value_or(palette().color(QPalette::Button));
    const QColor text = m_style.text.value_or(palette().color(QPalette::ButtonText));
    painter->save();
    painter->fillRect(rect, background);
    painter->setPen(background.darker(140));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    QRect area =
        orientation() == Qt::Horizontal ? rect.adjusted(captionInset, 0, -captionInset, 0) : rect;
    if (orientation() == Qt::Horizontal && isSortIndicatorShown() &&
        sortIndicatorSection() == logicalIndex) {
        // A small triangle at the right: pointing up for ascending, down for descending.
        const int size = indicatorSize;
        const int x = area.right() - size;
        const int y = area.center().y();
        const QPolygon triangle =
            sortIndicatorOrder() == Qt::AscendingOrder
                ? QPolygon({QPoint(x - size, y + size / 2), QPoint(x + size, y + size / 2),
                            QPoint(x, y - size / 2)})
                : QPolygon({QPoint(x - size, y - size / 2), QPoint(x + size, y - size / 2),
                            QPoint(x, y + size / 2)});
        painter->setPen(Qt::NoPen);
        painter->setBrush(text);
        painter->drawPolygon(triangle);
        area.setRight(area.right() - indicatorRoom);
    }
    painter->setPen(text);
    painter->setFont(font());
    const QString caption =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                : QString();
    const Qt::Alignment alignment =
        orientation() == Qt::Horizontal ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    painter->drawText(area, static_cast<int>(alignment),
                      painter->fontMetrics().elidedText(caption, Qt::ElideRight, area.width()));
    painter->restore();
}

} // namespace ui
