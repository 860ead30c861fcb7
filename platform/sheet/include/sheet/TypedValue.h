#pragma once

#include <string>
#include <string_view>

namespace sheet {

// A cell's value as the file stores it, for writing the workbook again: what a sheet read with
// CellValues::Typed holds in each cell's text, decoded. A text is the text a spreadsheet shows;
// a number is the stored number, and how its format shows it (general, a date, a date and time, a
// time); a date or time is a serial of the 1900 date system whatever system the file used.
struct TypedValue {
    enum class Kind {
        Empty,
        Text,
        Number,   // shown in general form
        Date,     // a serial shown as a date
        DateTime, // a serial shown as a date and time
        Time,     // a serial shown as a time
        Boolean,  // number is 0 or 1
    };
    Kind kind = Kind::Empty;
    std::string text; // Text only
    double number = 0;
};

// Decodes a cell's text of a sheet read with CellValues::Typed.
TypedValue typedValue(std::string_view cellText);

// The mark a typed cell's text begins with when it holds no text: a byte UTF-8 never uses, so
// that no text can be taken for it.
inline constexpr char typedMark = '\xFF';

} // namespace sheet
