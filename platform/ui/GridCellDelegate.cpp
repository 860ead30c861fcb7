/*
 * Item delegate that paints a cell's one line of plain text from cached QStaticText layouts.
 * Wrapped, checkable, decorated or multi-line cells go to QStyledItemDelegate instead. laidOut
 * keys each layout by font, width, elide mode and text. paint draws the style's panel, then the
 * elided text in the palette colour the style would use, then the focus frame.
 */
#include "ui/GridCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace ui {

namespace {

// Laid-out texts kept: several screens of cells.
constexpr int keptTexts = 8192;

} // namespace

GridCellDelegate::GridCellDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_texts(keptTexts) {}

const QStaticText& GridCellDelegate::laidOut(const QString& text, const QFont& font, int width,
                                             Qt::TextElideMode elide) const {
    // font.key() is worked out only when the font changes; the empty key covers the first call,
    // when m_font may already equal the font.
    if (font != m_font || m_fontKey.isEmpty()) {
        m_font = font;
        m_fontKey = font.key();
    }
    // The separator keeps the parts apart: width 12 with text "3a" and width 123 with text "a"
    // would otherwise give the same key.
    const QString key = m_fontKey + QChar(0x1F) + QString::number(width) + QChar(0x1F) +
                        QString::number(elide) + QChar(0x1F) + text;
    if (const QStaticText* kept = m_texts.object(key))
        return *kept;
    // Elided once at this width and handed to the cache, which owns it.
    auto* laid = new QStaticText(QFontMetrics(font).elidedText(text, elide, width));
    laid->setTextFormat(Qt::PlainText);
    laid->prepare(QTransform(), font);
    m_texts.insert(key, laid);
    // The reference holds only until a later insert evicts the entry; paint uses it before calling
    // again.
    return *m_texts.object(key);
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    constexpr auto others = QStyleOptionViewItem::WrapText |
                            QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::HasDecoration;
    // Anything beyond one plain line is left to the base delegate, which can lay it out.
    if ((cell.features & others) || cell.text.contains(QLatin1Char('\n'))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);

    if (!cell.text.isEmpty()) {
        // Where and in which colour the style puts a cell's text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = cell.rect.adjusted(margin, 0, -margin, 0);
        QPalette::ColorGroup group =
            cell.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        // Enabled cells in an inactive window take the Inactive group, as the style's own painting
        // does.
        if (group == QPalette::Normal && !cell.state.testFlag(QStyle::State_Active))
            group = QPalette::Inactive;
        const QPalette::ColorRole role = cell.state.testFlag(QStyle::State_Selected)
                                             ? QPalette::HighlightedText
                                             : QPalette::Text;
        const QStaticText& laid = laidOut(cell.text, cell.font, area.width(), cell.textElideMode);
        const QRect placed =
            QStyle::alignedRect(cell.direction, cell.displayAlignment, laid.size().toSize(), area);
        painter->save();
        // Clipped to the text area, so a layout drawn at its size never spills into the next cell.
        painter->setClipRect(area, Qt::IntersectClip);
        painter->setPen(cell.palette.color(group, role));
        painter->setFont(cell.font);
        painter->drawStaticText(placed.topLeft(), laid);
        painter->restore();
    }

    if (cell.state.testFlag(QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        // Copies only the base QStyleOption part of the cell's option.
        focus.QStyleOption::operator=(cell);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &cell, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            cell.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = cell.palette.color(
            group,
            cell.state.testFlag(QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

} // namespace ui
