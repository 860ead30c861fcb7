#pragma once

#include <QColor>

namespace ui {

// The background of a row that has a problem noted: an amber much darker than the grids' light
// backgrounds, so that it stands apart by lightness too, not by hue alone.
inline QColor problemTint() {
    return QColor(0xF5, 0xB9, 0x71);
}

} // namespace ui
