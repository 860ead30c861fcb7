#pragma once

#include "ui/GridStyleSheet.h"

#include <QHeaderView>

namespace ui {

// A data grid's column header or row indicator, its sections painted flat in the colours and
// font of one element of the grid's style sheet, with the sort indicator where the header shows
// one. Painted through a widget style sheet instead, every section went through the style's
// pixmap cache under a new key at each paint, and the cache grew for as long as the grid was
// repainted.
class GridHeader : public QHeaderView {
    Q_OBJECT

public:
    GridHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    // What is not given keeps the header's palette and font.
    void setSectionStyle(const GridStyle& style);
    const GridStyle& sectionStyle() const { return m_style; }
    // The width a section needs to show `caption` whole in the header's font, with room for the
    // sort indicator.
    int captionWidth(const QString& caption) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    // Sections look the same whatever is selected, so a change of selection repaints none of
    // them (a row selected spans every column, and the header would repaint whole).
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    GridStyle m_style;
};

} // namespace ui
