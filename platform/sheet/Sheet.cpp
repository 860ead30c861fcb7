#include "sheet/Sheet.h"

#include "sheet/HugePages.h"
#include "sheet/Limits.h"

#include <algorithm>
#include <cstring>

namespace sheet {

namespace {

// A block holds at least one row of the widest sheet, so a row's cells always fit in one. Blocks
// grow from that to 4 MiB, so that a small sheet stays small and a large one is held in huge pages.
constexpr std::size_t firstCellBlock = Limits::maxColumns;
constexpr std::size_t lastCellBlock = (std::size_t{4} << 20) / sizeof(Cell);
constexpr std::size_t firstTextBlock = std::size_t{64} << 10;
constexpr std::size_t lastTextBlock = std::size_t{4} << 20;

} // namespace

const Cell* Row::find(std::uint32_t column) const
{
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const Cell& c, std::uint32_t col) { return c.column < col; });
    return it != cells.end() && it->column == column ? &*it : nullptr;
}

const Row* Sheet::findRow(std::uint32_t number) const
{
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), number,
                                     [](const Row& r, std::uint32_t n) { return r.number < n; });
    return it != m_rows.end() && it->number == number ? &*it : nullptr;
}

void Sheet::setSharedStrings(StringTable strings)
{
    m_shared = std::move(strings);
}

void Sheet::addRow(std::uint32_t number)
{
    m_rows.push_back(Row{number, {}});
}

Cell& Sheet::newCell()
{
    Row& row = m_rows.back();
    if (m_cellBlocks.empty() || m_cellsUsed == m_cellBlockSize) {
        // The row so far moves along to the new block, to stay in one piece.
        m_cellBlockSize = m_cellBlocks.empty() ? firstCellBlock : std::min(2 * m_cellBlockSize, lastCellBlock);
        auto block = std::make_unique_for_overwrite<Cell[]>(m_cellBlockSize);
        adviseHugePages(block.get(), m_cellBlockSize * sizeof(Cell));
        std::copy(row.cells.begin(), row.cells.end(), block.get());
        m_cellsUsed = row.cells.size();
        row.cells = {block.get(), row.cells.size()};
        m_cellBlocks.push_back(std::move(block));
    }
    Cell& cell = m_cellBlocks.back()[m_cellsUsed++];
    row.cells = {row.cells.empty() ? &cell : row.cells.data(), row.cells.size() + 1};
    return cell;
}

std::string_view Sheet::keep(std::string_view text)
{
    if (text.empty())
        return {};
    if (text.size() > m_textLeft) {
        m_textBlockSize = m_textBlocks.empty() ? firstTextBlock : std::min(2 * m_textBlockSize, lastTextBlock);
        const std::size_t size = std::max(m_textBlockSize, text.size());
        m_textBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        adviseHugePages(m_textBlocks.back().get(), size);
        m_textFree = m_textBlocks.back().get();
        m_textLeft = size;
    }
    char* at = m_textFree;
    std::memcpy(at, text.data(), text.size());
    m_textFree += text.size();
    m_textLeft -= text.size();
    return {at, text.size()};
}

void Sheet::addCell(std::uint32_t column, std::string_view text)
{
    const std::string_view kept = keep(text);
    newCell() = Cell(column, kept);
}

void Sheet::addSharedCell(std::uint32_t column, std::size_t index)
{
    newCell() = Cell(column, m_shared[index]);
}

std::string columnLetters(std::uint32_t column)
{
    std::string letters;
    while (column > 0) {
        const std::uint32_t rest = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + rest));
        column = (column - 1) / 26;
    }
    return letters;
}

std::string cellName(std::uint32_t column, std::uint32_t row)
{
    return columnLetters(column) + std::to_string(row);
}

} // namespace sheet
