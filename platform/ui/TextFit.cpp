/*
 * Makes room for the text of widgets placed by fixed geometry rather than by a layout, and lists
 * the texts that still do not fit. makeRoomForTexts starts fitChildren, which goes depth first
 * through plain panels, group boxes and dialogs. It measures each child's text with textNeeds,
 * widens or heightens the child, and hands the growth to pushAfter. pushAfter moves the siblings
 * that follow, or shrinks a stretching one. The parent then grows to keep its old right and bottom
 * margins. clippedTexts walks the whole tree the same way without changing anything, and reports
 * each shortfall in pixels.
 */
#include "ui/TextFit.h"

#include "ui/DateBox.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <optional>

namespace ui {

namespace {

// Children placed by the form's geometry rather than by a layout: the ones that can clip.
QList<QWidget*> placedChildren(const QWidget* parent) {
    // A laid-out parent places its own children, so it yields none. Only direct children are
    // returned; deeper ones are reached when fitChildren recurses into containers.
    if (parent->layout())
        return {};
    return parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// A plain panel or group box whose children the form places: the widgets whose insides we may
// move. Compound widgets (grids, text boxes) place their own parts.
bool isContainer(const QWidget* widget) {
    // The exact class is compared, so a subclass of QWidget or QFrame is not a container. Any
    // QGroupBox or QDialog subclass is one, through qobject_cast.
    const QMetaObject* type = widget->metaObject();
    return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QDialog*>(widget);
}

bool isPlaced(const QWidget* widget) {
    return widget->parentWidget() && !widget->parentWidget()->layout();
}

QRect groupBoxPart(const QGroupBox* box, QStyle::SubControl part) {
    // The option is filled as for painting the box, with its title, alignment and both
    // sub-controls, so the rectangles match what the style draws.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, part, box);
}

QRect groupBoxContents(const QGroupBox* box) {
    return groupBoxPart(box, QStyle::SC_GroupBoxContents);
}

// The size a widget's own text needs, when it has one we measure.
std::optional<QSize> textNeeds(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // A wrapping label is sized to its text where its text is set.
        if (label->text().isEmpty() || label->wordWrap())
            return std::nullopt;
        return label->sizeHint();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        if (button->text().isEmpty())
            return std::nullopt;
        // The style's own hint adds a minimum width that has nothing to do with the text.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int text = button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin;
        return QSize(std::min(button->sizeHint().width(), text), 0);
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->text().isEmpty())
            return std::nullopt;
        return QSize(button->sizeHint().width(), 0);
    }
    if (const auto* box = qobject_cast<const DateBox*>(widget))
        return QSize(box->minimumSizeHint().width(), 0);
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        if (box->title().isEmpty())
            return std::nullopt;
        const QRect label = groupBoxPart(box, QStyle::SC_GroupBoxLabel);
        // The label's right edge plus the same gap again, mirroring its indent on the left; max(0,
        // …) stops a negative offset from shortening it.
        return QSize(label.x() + label.width() + std::max(0, label.x()), 0);
    }
    return std::nullopt;
}

QString textOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    if (const auto* box = qobject_cast<const DateBox*>(widget))
        return box->text();
    return {};
}

// One direction of the form: the same pushing works across and down.
struct Axis {
    bool across;
    int start(const QRect& r) const { return across ? r.left() : r.top(); }
    // QRect::right() and bottom() are inclusive, so the end is one past the last pixel.
    int end(const QRect& r) const { return across ? r.right() + 1 : r.bottom() + 1; }
    int length(const QWidget* w) const { return across ? w->width() : w->height(); }
    bool bandsOverlap(const QRect& a, const QRect& b) const {
        return across ? (a.top() <= b.bottom() && b.top() <= a.bottom())
                      : (a.left() <= b.right() && b.left() <= a.right());
    }
    bool expands(const QWidget* w) const {
        const QSizePolicy policy = w->sizePolicy();
        return (across ? policy.horizontalPolicy() : policy.verticalPolicy()) &
               QSizePolicy::ExpandFlag;
    }
    int minimum(const QWidget* w) const {
        const QSize hint = w->minimumSizeHint().expandedTo(w->minimumSize());
        return across ? hint.width() : hint.height();
    }
    QRect shifted(const QRect& r, int by) const {
        return across ? r.translated(by, 0) : r.translated(0, by);
    }
    QRect shrunkFromStart(const QRect& r, int by) const {
        return across ? r.adjusted(by, 0, 0, 0) : r.adjusted(0, by, 0, 0);
    }
};

// `grown` took `by` more pixels along the axis at its end (it was at `before`): what stands
// after it on its band moves along, or gives the room up when it stretches and can spare it.
void pushAfter(const QList<QWidget*>& siblings, QWidget* grown, const QRect& before, int by,
               Axis axis) {
    // A breadth-first wave. `handled` starts with the grown widget so it never pushes itself, and
    // `frontier` holds the old rectangles of widgets that moved.
    QList<QWidget*> handled{grown};
    QList<QRect> frontier{before};
    while (!frontier.isEmpty()) {
        const QRect from = frontier.takeFirst();
        QList<QWidget*> reached;
        for (QWidget* sibling : siblings) {
            if (handled.contains(sibling))
                continue;
            const QRect g = sibling->geometry();
            // A sibling is reached when it starts at or after the old end of `from` and shares its
            // band on the other axis.
            if (axis.start(g) >= axis.end(from) && axis.bandsOverlap(g, from))
                reached.append(sibling);
        }
        // A column (or row) of widgets sharing an edge with one that moves keeps that edge.
        for (int i = 0; i < reached.size(); ++i) {
            // `reached` grows inside this loop, so chains of widgets sharing a start edge join
            // even off the band. Aligned columns therefore stay aligned.
            for (QWidget* sibling : siblings) {
                if (!handled.contains(sibling) && !reached.contains(sibling) &&
                    axis.start(sibling->geometry()) == axis.start(reached[i]->geometry()))
                    reached.append(sibling);
            }
        }
        for (QWidget* sibling : reached) {
            handled.append(sibling);
            const QRect g = sibling->geometry();
            // A stretching widget gives the room up by moving its start and keeping its end, and
            // the wave stops there. Example: width 200, minimum 100, by 30 becomes 170. A widget
            // whose minimum forbids this moves instead.
            if (axis.expands(sibling) && axis.length(sibling) - by >= axis.minimum(sibling)) {
                sibling->setGeometry(axis.shrunkFromStart(g, by));
            } else {
                sibling->setGeometry(axis.shifted(g, by));
                // The old rectangle is queued, so widgets after it are found from where it stood
                // before moving.
                frontier.append(g);
            }
        }
    }
}

void growWindowOrWidget(QWidget* widget, QSize size) {
    // When minimum equals maximum a plain resize would be bounded back, so the fixed size itself
    // is moved to the new width or height.
    if (widget->minimumWidth() == widget->maximumWidth() && size.width() != widget->width())
        widget->setFixedWidth(size.width());
    if (widget->minimumHeight() == widget->maximumHeight() && size.height() != widget->height())
        widget->setFixedHeight(size.height());
    widget->resize(size);
}

void fitChildren(QWidget* parent) {
    const QList<QWidget*> children = placedChildren(parent);
    if (children.isEmpty())
        return;
    // The margins the form leaves around its children, to keep when they grow.
    int right = 0;
    int bottom = 0;
    for (const QWidget* child : children) {
        right = std::max(right, child->geometry().right() + 1);
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    // Margins are measured before anything grows. Example: parent 300 wide, children ending at
    // 280, margin 20; if a child now ends at 310, the parent becomes 330.
    const int rightMargin = std::max(0, parent->width() - right);
    const int bottomMargin = std::max(0, parent->height() - bottom);

    if (const auto* box = qobject_cast<const QGroupBox*>(parent)) {
        // Below the caption, inside the frame.
        const QRect contents = groupBoxContents(box);
        int top = parent->height();
        int left = parent->width();
        for (const QWidget* child : children) {
            top = std::min(top, child->y());
            left = std::min(left, child->x());
        }
        // Children lying over the caption or frame move together by the shortfall. Each component
        // is at least 0, so nothing moves up or left.
        const QPoint by(std::max(0, contents.left() - left), std::max(0, contents.top() - top));
        if (!by.isNull()) {
            for (QWidget* child : children)
                child->move(child->pos() + by);
        }
    }

    for (QWidget* child : children) {
        const QRect before = child->geometry();
        // The container is fitted first, so its own growth counts in `wider`/`taller` below and
        // pushes its siblings.
        if (isContainer(child))
            fitChildren(child);
        if (const std::optional<QSize> needs = textNeeds(child))
            child->resize(child->size().expandedTo(*needs));
        const int wider = child->width() - before.width();
        const int taller = child->height() - before.height();
        if (wider > 0)
            pushAfter(children, child, before, wider, Axis{true});
        if (taller > 0)
            pushAfter(children, child, before, taller, Axis{false});
    }

    right = 0;
    bottom = 0;
    for (const QWidget* child : children) {
        right = std::max(right, child->geometry().right() + 1);
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    const QSize grown =
        parent->size().expandedTo(QSize(right + rightMargin, bottom + bottomMargin));
    if (grown != parent->size())
        growWindowOrWidget(parent, grown);
}

void collectClipped(const QWidget* widget, std::vector<ClippedText>& out) {
    // A top-level root is checked too, though it has no placing parent.
    if (isPlaced(widget) || widget->isWindow()) {
        if (const std::optional<QSize> needs = textNeeds(widget)) {
            // The larger of the width and height shortfalls; with a need of height 0 the height
            // term is never positive.
            const int missing =
                std::max(needs->width() - widget->width(), needs->height() - widget->height());
            if (missing > 0)
                out.push_back({widget->objectName(), textOf(widget), missing});
        }
    }
    // Only a group box without a layout is checked. The reported text names the box rather than
    // the child's own text, and missing is how far the child crosses the contents rectangle.
    if (const auto* box = qobject_cast<const QGroupBox*>(widget); box && !box->layout()) {
        const QRect contents = groupBoxContents(box);
        for (const QWidget* child : placedChildren(box)) {
            const QRect g = child->geometry();
            const int missing =
                std::max({contents.left() - g.left(), contents.top() - g.top(),
                          g.right() - contents.right(), g.bottom() - contents.bottom()});
            if (missing > 0)
                out.push_back({child->objectName(),
                               QStringLiteral("outside the frame of ") + box->objectName(),
                               missing});
        }
    }
    for (const QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Child windows such as dialogs are skipped; they are separate forms.
        if (!child->isWindow())
            collectClipped(child, out);
    }
}

} // namespace

std::vector<ClippedText> clippedTexts(const QWidget* root) {
    std::vector<ClippedText> out;
    collectClipped(root, out);
    return out;
}

void makeRoomForTexts(QWidget* form) {
    // A form without a layout is fitted whole, and it may grow itself.
    if (!form->layout()) {
        fitChildren(form);
        return;
    }
    // A form whose client area is laid out holds its placed panels one level down.
    for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && isContainer(child))
            fitChildren(child);
    }
}

} // namespace ui
