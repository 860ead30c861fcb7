#include "ui/GridHeader.h"

#include <QPainter>
#include <QPolygon>

namespace ui {

GridHeader::GridHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    // As the table view's own headers are.
    setSectionsClickable(true);
    setHighlightSections(true);
}

void GridHeader::setSectionStyle(const GridStyle& style)
{
    m_style = style;
    if (style.font)
        setFont(*style.font); // section sizes follow the font too
    viewport()->update();
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const QColor background = m_style.background.value_or(palette().color(QPalette::Button));
    const QColor text = m_style.text.value_or(palette().color(QPalette::ButtonText));
    painter->save();
    painter->fillRect(rect, background);
    painter->setPen(background.darker(140));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    QRect area = orientation() == Qt::Horizontal ? rect.adjusted(3, 0, -3, 0) : rect;
    if (orientation() == Qt::Horizontal && isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        // A small triangle at the right: pointing up for ascending, down for descending.
        const int size = 4;
        const int x = area.right() - size;
        const int y = area.center().y();
        const QPolygon triangle = sortIndicatorOrder() == Qt::AscendingOrder
            ? QPolygon({QPoint(x - size, y + size / 2), QPoint(x + size, y + size / 2), QPoint(x, y - size / 2)})
            : QPolygon({QPoint(x - size, y - size / 2), QPoint(x + size, y - size / 2), QPoint(x, y + size / 2)});
        painter->setPen(Qt::NoPen);
        painter->setBrush(text);
        painter->drawPolygon(triangle);
        area.setRight(x - size - 2);
    }
    painter->setPen(text);
    painter->setFont(font());
    const QString caption = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    const Qt::Alignment alignment = orientation() == Qt::Horizontal ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    painter->drawText(area, static_cast<int>(alignment), painter->fontMetrics().elidedText(caption, Qt::ElideRight, area.width()));
    painter->restore();
}

} // namespace ui
