#include "sheet/TypedValue.h"

#include <charconv>

namespace sheet {

// Empty text gives the default value. Text that starts with typedMark gives a kind letter and a
// number; anything else stays text.
TypedValue typedValue(std::string_view cellText) {
    TypedValue value;
    if (cellText.empty())
        return value;
    // A marked text needs at least the mark, a kind letter and one digit.
    if (cellText.size() < 3 || cellText.front() != typedMark) {
        value.kind = TypedValue::Kind::Text;
        value.text = std::string(cellText);
        return value;
    }
    const std::string_view digits = cellText.substr(2);
    // If the digits fail to parse, number keeps its default value.
    std::from_chars(digits.data(), digits.data() + digits.size(), value.number);
    switch (cellText[1]) {
    case 'b':
        value.kind = TypedValue::Kind::Boolean;
        break;
    case 'D':
        value.kind = TypedValue::Kind::Date;
        break;
    case 'T':
        value.kind = TypedValue::Kind::DateTime;
        break;
    case 'H':
        value.kind = TypedValue::Kind::Time;
        break;
    // Any kind letter not listed here is read as a plain number.
    default:
        value.kind = TypedValue::Kind::Number;
        break;
    }
    return value;
}

} // namespace sheet
