#pragma once

#include "sheet/StringTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

// A cell the file stores, with its value rendered as text (empty for a cell stored with only a
// style). Columns and rows count from 1. The text belongs to the sheet. Twelve bytes a cell: a
// million rows of ten cells are 120 MB, every byte of which the kernel has to clear first.
#pragma pack(push, 4)
class Cell {
public:
    Cell() = default;
    Cell(std::uint32_t column, std::string_view text)
        : m_text(text.data())
        , m_columnAndLength(column | static_cast<std::uint32_t>(text.size()) << columnBits) {}

    std::uint32_t column() const { return m_columnAndLength & ((1u << columnBits) - 1); }
    std::string_view text() const { return {m_text, length()}; }

    // What the packing holds: any column of a sheet, and a cell's most characters in UTF-8.
    static constexpr unsigned columnBits = 15;
    static constexpr std::size_t maxLength = (std::size_t{1} << (32 - columnBits)) - 2;

private:
    friend class Sheet;
    std::uint32_t length() const { return m_columnAndLength >> columnBits; }
    // A cell that shows a shared string before the table is there: m_text holds the index.
    static constexpr std::uint32_t sharedPending = maxLength + 1;
    bool isSharedPending() const { return length() == sharedPending; }

    const char* m_text = nullptr;
    std::uint32_t m_columnAndLength = 0;
};
#pragma pack(pop)

// A row the file stores (cells, or only formatting of the row), its cells in column order.
struct Row {
    std::uint32_t number = 0;
    std::span<const Cell> cells;

    const Cell* find(std::uint32_t column) const;
};

// The active sheet as read: its present rows in ascending order. A million rows of cells are held
// in a few large blocks rather than an allocation per cell, and a cell that shows a shared string
// points at the table's one copy of it. It moves but does not copy, since its cells point into it.
class Sheet {
public:
    Sheet() = default;
    Sheet(Sheet&&) noexcept = default;
    Sheet& operator=(Sheet&&) noexcept = default;
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    std::string name;
    // The workbook asks for its formulas to be calculated again when it is opened: the values saved
    // with its formula cells may not be what a spreadsheet program shows.
    bool formulasRecalculatedOnLoad = false;

    const std::vector<Row>& rows() const { return m_rows; }
    const Row* findRow(std::uint32_t number) const;
    std::uint32_t lastRowNumber() const { return m_rows.empty() ? 0 : m_rows.back().number; }
    // The first row in which `column` has a formula cell, or 0.
    std::uint32_t firstFormulaRow(std::uint32_t column) const {
        return column < m_firstFormulaRow.size() ? m_firstFormulaRow[column] : 0;
    }

    // Building: in ascending order a row and its cells in column order; a cell that shows a
    // shared string by its index, which the table, read meanwhile, answers at the end.
    // Room for about this many rows (at most a sheet's), so that a large sheet's rows are not
    // copied as they grow; the room not used takes no memory until it is written.
    void reserveRows(std::size_t count);
    void addRow(std::uint32_t number);
    void addCell(std::uint32_t column, std::string_view text);
    void addSharedCell(std::uint32_t column, std::size_t index);
    // The cell at `column` of row `row` has a formula (rows in ascending order).
    void noteFormula(std::uint32_t column, std::uint32_t row);
    // Gives every cell added by its shared-string index that string, which the sheet then keeps.
    // Throws SheetError, naming the first such cell in row and column order and `part`, for an
    // index beyond the table or a string too long for a cell; the sheet is then of no further use.
    void resolveSharedStrings(StringTable strings, const std::string& part);

private:
    Cell& placeCell(std::uint32_t column, std::string_view text);
    std::string_view keep(std::string_view text);

    StringTable m_shared;
    std::vector<Row> m_rows;
    std::vector<std::uint32_t> m_firstFormulaRow;           // by column
    std::vector<std::unique_ptr<std::byte[]>> m_cellBlocks; // cells, trivially destroyed
    Cell* m_cellBlock = nullptr;
    std::size_t m_cellBlockSize = 0;
    std::size_t m_cellsUsed = 0; // in the last cell block
    std::vector<std::unique_ptr<char[]>> m_textBlocks;
    std::size_t m_textBlockSize = 0;
    char* m_textFree = nullptr;
    std::size_t m_textLeft = 0; // in the last text block
};

// "A" for 1, "Z" for 26, "AA" for 27.
std::string columnLetters(std::uint32_t column);
// "E7".
std::string cellName(std::uint32_t column, std::uint32_t row);

} // namespace sheet
