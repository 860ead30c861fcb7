#pragma once

#include <QString>

#include <vector>

class QWidget;

namespace ui {

// A text that its widget cuts off: a label's or button's text, a group box's caption, or a group
// box's child that reaches outside the box's frame. `missing` is how many pixels it lacks.
struct ClippedText {
    QString widget; // the widget's object name
    QString text;
    int missing = 0;
};

// The texts under `root` (itself included) that do not fit their widgets, in the widgets' fonts
// and style.
std::vector<ClippedText> clippedTexts(const QWidget* root);

// Makes room for the texts of a form laid out in fixed geometry that the platform's fonts do not
// fit: a label or button widens to the right, and what stands to its right on the same band moves
// along by as much (a column of widgets sharing a left edge moves as one); a box that stretches
// (its size policy expands) gives up the room instead while it keeps its minimum. A group box's
// children move below its caption. A parent grows to keep its children inside, a window too.
// Where the fonts fit, nothing changes.
void makeRoomForTexts(QWidget* form);

} // namespace ui
