#pragma once

class QWidget;

namespace ui {

// Enter and Return press the focused push button of `window`, as Space does and as they do in a
// dialog; a window that is not a dialog has no default button to take them otherwise. Buttons
// made later are not covered.
void pressButtonsOnEnter(QWidget* window);

} // namespace ui
