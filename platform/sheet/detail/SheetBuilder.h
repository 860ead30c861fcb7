#pragma once

#include "detail/NumberFormat.h"
#include "sheet/RegionalFormat.h"
#include "sheet/Sheet.h"
#include "sheet/WorkbookReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

// Builds a sheet from the records of its part (SheetRecords.h), batch by batch in document
// order: checks the rows and cells (numbering, order, Excel's limits, values that are no
// number) and renders each cell's value as text; a cell that shows a shared string keeps its
// index for Sheet::resolveSharedStrings. Throws SheetError naming the part and the cell.
class SheetBuilder {
public:
    SheetBuilder(const std::string& part, const std::vector<NumberKind>& kinds, bool date1904,
                 const RegionalFormat& format, Sheet& sheet, CellValues values = CellValues::Shown);

    void consume(std::string_view batch);

private:
    // A cell's t attribute: "s", "inlineStr", "str" and "e" (shown as written), "b", "d" (a date
    // written in ISO 8601); any other value, or none, is a number.
    enum class Type { Number, Shared, Inline, Text, Boolean, Date };
    static Type typeOf(std::optional<std::string_view> t);

    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void failOverlong() const;
    [[noreturn]] void failTooLarge(const std::string& what) const;
    void startRow(std::optional<std::string_view> r);
    void startCell(std::optional<std::string_view> r, std::optional<std::string_view> s,
                   std::optional<std::string_view> t);
    // `formula` is absent for a cell without a formula element, and may be empty for one with.
    void endCell(std::string_view value, std::optional<std::string_view> formula,
                 std::string_view inlineText);
    std::size_t sharedIndex(std::string_view value) const;
    std::string render(std::string_view value, std::optional<std::string_view> formula,
                       std::string_view inlineText) const;
    // A number or date as the file stores it, marked with its kind (CellValues::Typed).
    std::string typed(std::string_view value, std::optional<std::string_view> formula) const;
    double numberOf(std::string_view value) const;

    const std::string& m_part;
    const std::vector<NumberKind>& m_kinds;
    bool m_date1904;
    const RegionalFormat& m_format;
    Sheet& m_sheet;
    CellValues m_values;

    bool m_showFormulas = false;
    bool m_sawRow = false;
    std::uint32_t m_rowNumber = 0;
    std::uint32_t m_column = 0;
    Type m_type = Type::Number;
    std::size_t m_style = 0;
};

} // namespace sheet
