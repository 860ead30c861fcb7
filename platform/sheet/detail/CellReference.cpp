#include "detail/CellReference.h"

#include "detail/Limits.h"

namespace sheet {

std::optional<std::uint32_t> parseRowNumber(std::string_view text) {
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    std::uint32_t row = 0;
    for (const char c : text) {
        const auto digit = static_cast<unsigned char>(c - '0');
        if (digit > 9)
            return std::nullopt;
        row = row * 10 + digit;
    }
    if (row == 0 || row > Limits::maxRows)
        return std::nullopt;
    return row;
}

std::optional<CellReference> parseCellReference(std::string_view text) {
    // Read for every cell of a sheet, so by arithmetic on the bytes: c | 0x20 folds an ASCII
    // capital to its small letter, and only letters then fall within 26 of 'a'.
    std::size_t i = 0;
    std::uint32_t column = 0;
    for (; i < text.size() && i < 4; ++i) {
        const auto letter = static_cast<unsigned char>((text[i] | 0x20) - 'a');
        if (letter >= 26)
            break;
        column = column * 26 + letter + 1;
    }
    if (i == 0 || column > Limits::maxColumns)
        return std::nullopt;
    const auto row = parseRowNumber(text.substr(i));
    if (!row)
        return std::nullopt;
    return CellReference{column, *row};
}

} // namespace sheet
