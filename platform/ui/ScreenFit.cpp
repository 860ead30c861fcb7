#include "ui/ScreenFit.h"

#include <QScreen>
#include <QWidget>

namespace ui {

void fitToScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // The window manager's frame, where there is one, counts against the screen too.
    const QMargins border(inner.left() - frame.left(), inner.top() - frame.top(),
                          frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QSize size = window->size()
                           .boundedTo(available.size().shrunkBy(border))
                           .expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);

    QRect placed(frame.topLeft(), size.grownBy(border));
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    if (placed.topLeft() != frame.topLeft())
        window->move(placed.topLeft());
}

} // namespace ui
