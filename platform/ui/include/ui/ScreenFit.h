#pragma once

#include <QMargins>

class QWidget;

namespace ui {

// Keeps a window on its screen: one larger than the screen's available area (the desktop less
// its panels) shrinks to it, down to the window's minimum size, and one that reaches past it
// moves back inside. A window that fits is left where and as it is. The window manager's frame
// counts: the one it drew, or, before it has drawn one, expectedFrame().
void fitToScreen(QWidget* window);

// The frame a window manager is expected to put around `window`: a title bar and thin edges.
QMargins expectedFrame(const QWidget* window);

} // namespace ui
