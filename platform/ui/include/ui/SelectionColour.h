#pragma once

#include <QColor>

namespace ui {

// The background of a selected cell or day, under white text: darker than the platform's own
// blue, whose white text reads at less than 4.5:1.
inline QColor selectionColour() {
    return QColor(0x1F, 0x5F, 0x8F);
}

} // namespace ui
