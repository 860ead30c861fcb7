#pragma once

#include <QCache>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace ui {

// Paints a grid's plain text cells as the style's own delegate does (the style paints the
// background, the selection and the focus frame), but keeps each cell's text laid out, elided to
// its column's width, for the next paint: measuring and laying out every cell's text again at each
// repaint was most of what a walk down the rows cost the window. Cells with several lines, an
// icon or a check box, and editing, stay with the style's delegate.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit GridCellDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text, const QFont& font, int width,
                               Qt::TextElideMode elide) const;

    mutable QCache<QString, QStaticText> m_texts;
    // The key of the font last asked for: the cells of a grid share one, and building a font's
    // key costs more than laying a cached text out.
    mutable QFont m_font;
    mutable QString m_fontKey;
};

} // namespace ui
