#pragma once

class QWidget;

namespace ui {

// Keeps a window on its screen: one larger than the screen's available area (the desktop less
// its panels) shrinks to it, down to the window's minimum size, and one that reaches past it
// moves back inside. A window that fits is left where and as it is.
void fitToScreen(QWidget* window);

} // namespace ui
