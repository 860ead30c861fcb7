#pragma once

#include <QSize>
#include <Qt>

class QWidget;

namespace ui {

// Keeps a child's distances to the chosen edges of its parent as they are now, when the parent
// is resized: anchored left and right, it stretches; anchored right only, it moves. A child
// anchored on neither side of an axis keeps its place on that axis.
void anchor(QWidget* child, Qt::Edges edges);

// The smallest size of `parent` at which each of its children stays whole: one that stretches
// keeps its own minimum size and its distances to the edges, one anchored to the right or bottom
// only keeps its distance there, and one placed from the left or top keeps a margin after it (8
// pixels, or less where the form leaves less). Measured at the form's own size.
QSize minimumToShowChildren(const QWidget* parent);

} // namespace ui
