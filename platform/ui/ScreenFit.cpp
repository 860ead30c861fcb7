#include "ui/ScreenFit.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ui {

QMargins expectedFrame(const QWidget* window) {
    const int edge = 4;
    // The common desktops' title bars are 24 to 37 pixels high at 100%, higher with a larger font.
    const int title =
        std::max({window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                  2 * window->fontMetrics().height(), 30});
    return {edge, title + edge, edge, edge};
}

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
    // A window being shown for the first time has no frame yet, or the platform's own thin one:
    // the window manager adds its title bar after, placing the frame where the window was put.
    // The size keeps room for a title bar and thin edges, as most window managers draw them.
    QMargins room = border;
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const QMargins expected = expectedFrame(window);
        room = QMargins(std::max(border.left(), expected.left()),
                        std::max(border.top(), expected.top()),
                        std::max(border.right(), expected.right()),
                        std::max(border.bottom(), expected.bottom()));
    }
    const QSize size =
        window->size().boundedTo(available.size().shrunkBy(room)).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);

    QRect placed(frame.topLeft(), size.grownBy(room));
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
