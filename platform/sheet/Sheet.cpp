/*
 * Builds a sheet's rows and cells in memory blocks owned by the Sheet. Callers add a row with
 * addRow, then its cells with addCell or addSharedCell; placeCell always writes into
 * m_rows.back(), so a row must exist first. Cells live in raw cell blocks and their text in
 * separate text blocks. Both kinds of block grow by doubling up to 4 MiB and are freed whole with
 * the sheet. A shared-string cell holds its table index until resolveSharedStrings swaps in the
 * text. The lookups use binary search, so they rely on row numbers and the columns within a row
 * arriving in ascending order.
 */
#include "sheet/Sheet.h"

#include "detail/Limits.h"
#include "detail/Utf8.h"
#include "sheet/SheetError.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace sheet {

namespace {

// A block holds at least one row of the widest sheet, so a row's cells always fit in one. Blocks
// grow from that to 4 MiB, so that a small sheet stays small and a large one is held in a few large
// blocks.
constexpr std::size_t firstCellBlock = Limits::maxColumns;
// Sizes are counted in cells, so the largest cell block is 4 MiB of bytes whatever sizeof(Cell)
// is.
constexpr std::size_t lastCellBlock = (std::size_t{4} << 20) / sizeof(Cell);
constexpr std::size_t firstTextBlock = std::size_t{64} << 10;
constexpr std::size_t lastTextBlock = std::size_t{4} << 20;

// No Cell destructor ever runs: the blocks are freed as plain bytes.
static_assert(std::is_trivially_destructible_v<Cell>,
              "cells are released with their block, unseen");
// A character takes at most four bytes of UTF-8, so the longest allowed cell text fits in the
// length bits.
static_assert(Limits::maxColumns < (1u << Cell::columnBits) &&
                  4 * Limits::maxCellChars <= Cell::maxLength,
              "a cell's column and length fit their bits");

} // namespace

// Returns a null pointer when the row has no cell in that column.
const Cell* Row::find(std::uint32_t column) const {
    const auto it =
        std::lower_bound(cells.begin(), cells.end(), column,
                         [](const Cell& c, std::uint32_t col) { return c.column() < col; });
    return it != cells.end() && it->column() == column ? &*it : nullptr;
}

const Row* Sheet::findRow(std::uint32_t number) const {
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), number,
                                     [](const Row& r, std::uint32_t n) { return r.number < n; });
    return it != m_rows.end() && it->number == number ? &*it : nullptr;
}

// The table moves into the sheet, so the views that resolved cells take from it live as long as
// the sheet.
void Sheet::resolveSharedStrings(StringTable strings, const std::string& part) {
    m_shared = std::move(strings);
    for (const Row& row : m_rows) {
        for (const Cell& c : row.cells) {
            if (!c.isSharedPending())
                continue;
            // The cells are the sheet's own, handed out as const only once it is built.
            Cell& cell = const_cast<Cell&>(c);
            // A pending cell keeps its shared-string index in the text pointer, where
            // addSharedCell put it.
            const auto index = reinterpret_cast<std::uintptr_t>(cell.m_text);
            if (index >= m_shared.size())
                throw SheetError("The cell " + cellName(cell.column(), row.number) + " of " + part +
                                 " refers to shared string " + std::to_string(index) +
                                 ", but the table holds " + std::to_string(m_shared.size()));
            const std::string_view text = m_shared[index];
            // Bytes bound characters from above: only a long string needs counting.
            if (text.size() > Limits::maxCellChars && utf8Length(text) > Limits::maxCellChars)
                throw SheetError("The cell " + cellName(cell.column(), row.number) + " of " + part +
                                     " holds more than " + std::to_string(Limits::maxCellChars) +
                                     " characters",
                                 SheetProblem::CellTooLong, cellName(cell.column(), row.number));
            // Rebuilding the cell replaces the pending mark with the real length, so a second call
            // skips it.
            cell = Cell(cell.column(), text);
        }
    }
}

void Sheet::reserveRows(std::size_t count) {
    // Never shrinks, and the cap stops an overestimated hint, such as part size divided by six,
    // from reserving past the sheet's row limit.
    if (count <= m_rows.capacity())
        return;
    m_rows.reserve(std::min<std::size_t>(count, Limits::maxRows));
}

// Zero means the column has no formula yet, so only the first row noted for a column is kept.
void Sheet::noteFormula(std::uint32_t column, std::uint32_t row) {
    if (column >= m_firstFormulaRow.size())
        m_firstFormulaRow.resize(column + 1, 0);
    if (m_firstFormulaRow[column] == 0)
        m_firstFormulaRow[column] = row;
}

void Sheet::addRow(std::uint32_t number) {
    // Capacity grows to at least 1024 and then doubles: 0, 1024, 2048, and so on.
    if (m_rows.size() == m_rows.capacity())
        m_rows.reserve(std::max<std::size_t>(1024, 2 * m_rows.capacity()));
    m_rows.push_back(Row{number, {}});
}

Cell& Sheet::placeCell(std::uint32_t column, std::string_view text) {
    if (text.size() > Cell::maxLength)
        throw std::length_error(
            "a cell's text is longer than any cell holds"); // checked before, by the reader
    Row& row = m_rows.back();
    // A new block is made when there is none yet or the current one is full.
    if (m_cellBlocks.empty() || m_cellsUsed == m_cellBlockSize) {
        // Raw storage: cells are made in it as they come. The row so far moves along, to stay in
        // one piece.
        m_cellBlockSize =
            m_cellBlocks.empty() ? firstCellBlock : std::min(2 * m_cellBlockSize, lastCellBlock);
        m_cellBlocks.push_back(
            std::make_unique_for_overwrite<std::byte[]>(m_cellBlockSize * sizeof(Cell)));
        m_cellBlock = reinterpret_cast<Cell*>(m_cellBlocks.back().get());
        // The current row's cells are copied to the start of the new block, so the row stays
        // contiguous. A block holds at least maxColumns cells, so the copied row plus the new cell
        // always fits. The old copies stay in the previous block, unused.
        std::uninitialized_copy(row.cells.begin(), row.cells.end(), m_cellBlock);
        m_cellsUsed = row.cells.size();
        row.cells = {m_cellBlock, row.cells.size()};
    }
    Cell* cell = new (m_cellBlock + m_cellsUsed++) Cell(column, text);
    // The first cell of a row sets the row's data pointer; later cells only lengthen the span.
    row.cells = {row.cells.empty() ? cell : row.cells.data(), row.cells.size() + 1};
    return *cell;
}

// Copies the text into a text block and returns a view of that copy; empty text allocates nothing.
std::string_view Sheet::keep(std::string_view text) {
    if (text.empty())
        return {};
    if (text.size() > m_textLeft) {
        m_textBlockSize =
            m_textBlocks.empty() ? firstTextBlock : std::min(2 * m_textBlockSize, lastTextBlock);
        // A text longer than the scheduled block size gets a block of its own size. Any room left
        // in the previous block is never used again.
        const std::size_t size = std::max(m_textBlockSize, text.size());
        m_textBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_textFree = m_textBlocks.back().get();
        m_textLeft = size;
    }
    char* at = m_textFree;
    std::memcpy(at, text.data(), text.size());
    m_textFree += text.size();
    m_textLeft -= text.size();
    return {at, text.size()};
}

void Sheet::addCell(std::uint32_t column, std::string_view text) {
    placeCell(column, keep(text));
}

void Sheet::addSharedCell(std::uint32_t column, std::size_t index) {
    Cell& cell = placeCell(column, {});
    // The column goes in the low bits with sharedPending above them, which marks the cell as
    // pending for resolveSharedStrings.
    cell.m_columnAndLength = column | Cell::sharedPending << Cell::columnBits;
    cell.m_text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(index));
}

// Bijective base 26 with no zero digit. For 28: (27 % 26) = 1 gives 'B', the column becomes 27 /
// 26 = 1, then (0 % 26) = 0 gives 'A', so the result is "AB". Column 0 gives an empty string.
std::string columnLetters(std::uint32_t column) {
    std::string letters;
    while (column > 0) {
        const std::uint32_t rest = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + rest));
        column = (column - 1) / 26;
    }
    return letters;
}

// For example, column 28 and row 7 give "AB7".
std::string cellName(std::uint32_t column, std::uint32_t row) {
    return columnLetters(column) + std::to_string(row);
}

} // namespace sheet
