/*
 * Keeps child widgets at fixed distances from chosen edges of their parent as the parent resizes.
 * It also works out how small the parent may get while still showing its children. anchor()
 * attaches an AnchorFilter to the child; the filter records the child's distances to the parent's
 * four edges at that moment and places the child again on each of the parent's resize events.
 * minimumToShowChildren() finds each child's filter to learn its edges, then takes, per axis, the
 * largest need of any child.
 */
#include "ui/Anchors.h"

#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

class AnchorFilter final : public QObject {
public:
    // The filter is the child's QObject child, so it goes with the widget, and anchorOf() finds it
    // there. The distances are measured once, here, so the child must already have its place in
    // the parent.
    AnchorFilter(QWidget* child, Qt::Edges edges)
        : QObject(child)
        , m_child(child)
        , m_edges(edges) {
        const QRect g = child->geometry();
        const QSize p = child->parentWidget()->size();
        m_left = g.left();
        m_top = g.top();
        m_right = p.width() - (g.left() + g.width());
        m_bottom = p.height() - (g.top() + g.height());
        child->parentWidget()->installEventFilter(this);
    }

    Qt::Edges edges() const { return m_edges; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && m_child && watched == m_child->parentWidget())
            place();
        // Returning false lets the parent handle its own resize as usual.
        return false;
    }

private:
    void place() {
        const QSize p = m_child->parentWidget()->size();
        int x = m_child->x();
        int w = m_child->width();
        // With both edges the child stretches: at a left distance of 10 and right distance of 290,
        // a parent widened to 500 gives a width of 500-10-290 = 200. With the right edge only, the
        // child moves instead: x = 500-290-100 = 110 for a child 100 wide. With the left edge
        // only, or neither, x stays where it is.
        if (m_edges.testFlag(Qt::LeftEdge) && m_edges.testFlag(Qt::RightEdge)) {
            x = m_left;
            w = std::max(0, p.width() - m_left - m_right);
        } else if (m_edges.testFlag(Qt::RightEdge)) {
            x = p.width() - m_right - w;
        }
        int y = m_child->y();
        int h = m_child->height();
        if (m_edges.testFlag(Qt::TopEdge) && m_edges.testFlag(Qt::BottomEdge)) {
            y = m_top;
            h = std::max(0, p.height() - m_top - m_bottom);
        } else if (m_edges.testFlag(Qt::BottomEdge)) {
            y = p.height() - m_bottom - h;
        }
        m_child->setGeometry(x, y, w, h);
    }

    QPointer<QWidget> m_child;
    Qt::Edges m_edges;
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
};

// Returns the first filter among the child's children, or null for a child never anchored.
const AnchorFilter* anchorOf(const QWidget* child) {
    for (const QObject* object : child->children()) {
        if (const auto* filter = dynamic_cast<const AnchorFilter*>(object))
            return filter;
    }
    return nullptr;
}

// What one child needs of its parent along one axis: `start` and `end` are its distances to the
// parent's edges, `length` its size and `minimum` its smallest size.
int needs(bool fromStart, bool fromEnd, int start, int length, int end, int minimum) {
    // An unanchored trailing gap counts for at most this much. For example, start 10, length 100
    // and end 50 need 10+100+8 = 118.
    constexpr int margin = 8;
    if (fromStart && fromEnd)
        return start + minimum + end;
    // Anchored to the end only, the child's start distance may shrink to nothing.
    if (fromEnd)
        return length + end;
    return start + length + std::clamp(end, 0, margin);
}

} // namespace

void anchor(QWidget* child, Qt::Edges edges) {
    new AnchorFilter(child, edges);
}

QSize minimumToShowChildren(const QWidget* parent) {
    QSize minimum(0, 0);
    for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const AnchorFilter* filter = anchorOf(child);
        // A child that was never anchored stays put, as if anchored to the left and top.
        const Qt::Edges edges = filter ? filter->edges() : Qt::Edges(Qt::LeftEdge | Qt::TopEdge);
        const QRect g = child->geometry();
        const QMargins d(g.left(), g.top(), parent->width() - g.left() - g.width(),
                         parent->height() - g.top() - g.height());
        // minimumSizeHint() may be negative when the child gives no hint, so the result is held at
        // zero or more.
        const QSize smallest =
            child->minimumSizeHint().expandedTo(child->minimumSize()).expandedTo(QSize(0, 0));
        minimum = minimum.expandedTo(
            QSize(needs(edges.testFlag(Qt::LeftEdge), edges.testFlag(Qt::RightEdge), d.left(),
                        g.width(), d.right(), smallest.width()),
                  needs(edges.testFlag(Qt::TopEdge), edges.testFlag(Qt::BottomEdge), d.top(),
                        g.height(), d.bottom(), smallest.height())));
    }
    return minimum;
}

} // namespace ui
