#include "sheet/Sheet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// More cells than one storage block holds, rows of uneven width, and texts both kept by the
// sheet and shown from the shared table (given at the end, as the reader gives it): every cell
// reads back, also after the sheet moves.
TEST(SheetStorage, EveryCellReadsBackAcrossBlocksAndMoves) {
    sheet::Sheet built;
    const auto expected = [](std::uint32_t row, std::uint32_t column) {
        return column % 7 == 0 ? std::string(column % 2 ? "shared one, long enough to need the heap"
                                                        : "shared zero")
                               : "r" + std::to_string(row) + "c" + std::to_string(column) +
                                     std::string(row % 5, '.');
    };
    const auto width = [](std::uint32_t row) { return row % 10 == 0 ? 16384u : 1 + row % 900; };
    for (std::uint32_t row = 1; row <= 60; ++row) {
        built.addRow(row * 2);
        for (std::uint32_t column = 1; column <= width(row); ++column) {
            if (column % 7 == 0)
                built.addSharedCell(column, column % 2);
            else
                built.addCell(column, expected(row, column));
        }
    }
    built.resolveSharedStrings({"shared zero", "shared one, long enough to need the heap"},
                               "part.xml");
    const sheet::Sheet s = std::move(built);
    ASSERT_EQ(s.rows().size(), 60u);
    EXPECT_EQ(s.lastRowNumber(), 120u);
    for (std::uint32_t row = 1; row <= 60; ++row) {
        const sheet::Row* r = s.findRow(row * 2);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->cells.size(), width(row));
        for (std::uint32_t column = 1; column <= width(row); ++column) {
            const sheet::Cell* c = r->find(column);
            ASSERT_NE(c, nullptr);
            ASSERT_EQ(c->text(), expected(row, column)) << row << "/" << column;
        }
        EXPECT_EQ(s.findRow(row * 2 - 1), nullptr);
    }
}

TEST(SheetStorage, EmptyTextsAndEmptyRows) {
    sheet::Sheet s;
    s.addRow(1);
    s.addRow(3);
    s.addCell(2, "");
    s.addCell(4, "x");
    EXPECT_TRUE(s.findRow(1)->cells.empty());
    EXPECT_EQ(s.findRow(3)->find(2)->text(), "");
    EXPECT_EQ(s.findRow(3)->find(4)->text(), "x");
    EXPECT_EQ(s.findRow(3)->find(3), nullptr);
}

} // namespace
