#include "detail/CellReference.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

// References are read byte by byte for every cell: letters of either case then a row number,
// nothing else, within the sheet's limits. The neighbours of the letters and digits in ASCII
// and bytes beyond it are no part of a reference.
TEST(CellReference, LettersThenARowNumberWithinTheSheet) {
    struct Case {
        std::string_view text;
        std::optional<sheet::CellReference> expected;
    };
    const Case cases[] = {
        {"A1", sheet::CellReference{1, 1}},
        {"a1", sheet::CellReference{1, 1}},
        {"zZ9", sheet::CellReference{702, 9}},
        {"XFD1048576", sheet::CellReference{16384, 1048576}},
        {"A01", sheet::CellReference{1, 1}},
        {"XFE1", std::nullopt},
        {"A1048577", std::nullopt},
        {"A12345678", std::nullopt},
        {"A0", std::nullopt},
        {"AAAAA1", std::nullopt},
        {"@1", std::nullopt},
        {"[1", std::nullopt},
        {"`1", std::nullopt},
        {"{1", std::nullopt},
        {"A/", std::nullopt},
        {"A:", std::nullopt},
        {"A1x", std::nullopt},
        {"A 1", std::nullopt},
        {"A-1", std::nullopt},
        {"1A", std::nullopt},
        {"A", std::nullopt},
        {"", std::nullopt},
        {"\xC3\x81"
         "1",
         std::nullopt},
        {"A\xD9\xA1", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto read = sheet::parseCellReference(c.text);
        ASSERT_EQ(read.has_value(), c.expected.has_value()) << c.text;
        if (read) {
            EXPECT_EQ(read->column, c.expected->column) << c.text;
            EXPECT_EQ(read->row, c.expected->row) << c.text;
        }
    }
}

} // namespace
