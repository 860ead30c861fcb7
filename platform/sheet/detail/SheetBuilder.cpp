/*
 * Turns the batches of sheet records into checked rows and cells of a Sheet. consume() reads each
 * record and sends it to startRow, startCell or endCell, or it fails on an overlong cell. Those
 * steps share the current row, column, type and style, so the records must arrive in document
 * order. endCell keeps a shared-string cell as its index and renders every other cell through
 * render(), which gives either shown text or, with CellValues::Typed, a marked stored value from
 * typed().
 */
#include "detail/SheetBuilder.h"

#include "detail/CellReference.h"
#include "detail/CellText.h"
#include "detail/Limits.h"
#include "detail/SheetRecords.h"
#include "detail/Utf8.h"
#include "sheet/SheetError.h"
#include "sheet/TypedValue.h"

#include <charconv>
#include <cmath>

namespace sheet {

// The part, kinds, format and sheet are held by reference, so they must outlive the builder.
SheetBuilder::SheetBuilder(const std::string& part, const std::vector<NumberKind>& kinds,
                           bool date1904, const RegionalFormat& format, Sheet& sheet,
                           CellValues values)
    : m_part(part)
    , m_kinds(kinds)
    , m_date1904(date1904)
    , m_format(format)
    , m_sheet(sheet)
    , m_values(values) {}

// A batch holds whole records only, since the writer hands on a batch between records. Row, column
// and view state carry over from one batch to the next.
void SheetBuilder::consume(std::string_view batch) {
    SheetRecordReader in(batch);
    SheetRecord kind{};
    while (in.next(kind)) {
        switch (kind) {
        case SheetRecord::View: {
            const auto v = in.field();
            // An absent attribute, or any value other than "1" or "true", turns formulas off. It
            // affects only the cells that follow.
            m_showFormulas = v && (*v == "1" || *v == "true");
            break;
        }
        case SheetRecord::Row:
            startRow(in.field());
            break;
        case SheetRecord::CellStart: {
            const auto r = in.field();
            const auto s = in.field();
            startCell(r, s, in.field());
            break;
        }
        case SheetRecord::CellEnd: {
            // The fields are read in the order the writer wrote them: value, formula (which may be
            // absent), then inline text. Value and inline text are always written, so they can be
            // dereferenced.
            const std::string_view value = *in.field();
            const std::optional<std::string_view> formula = in.field();
            // This uses the column and row that startCell set for this cell, before endCell
            // renders it.
            if (formula)
                m_sheet.noteFormula(m_column, m_rowNumber);
            endCell(value, formula, *in.field());
            break;
        }
        case SheetRecord::Overlong:
            // Names the cell whose text grew too long, which startCell made current.
            failOverlong();
        }
    }
}

// An "e" cell is text, so an error value is shown as written. An unknown type falls to Number, and
// its value must then parse as a number.
SheetBuilder::Type SheetBuilder::typeOf(std::optional<std::string_view> t) {
    if (!t)
        return Type::Number;
    if (*t == "s")
        return Type::Shared;
    if (*t == "inlineStr")
        return Type::Inline;
    if (*t == "str" || *t == "e")
        return Type::Text;
    if (*t == "d")
        return Type::Date;
    if (*t == "b")
        return Type::Boolean;
    return Type::Number;
}

void SheetBuilder::fail(const std::string& what) const {
    throw SheetError("The sheet " + m_part + " " + what);
}

void SheetBuilder::failTooLarge(const std::string& what) const {
    throw SheetError("The sheet " + m_part + " " + what, SheetProblem::TooLarge);
}

void SheetBuilder::failOverlong() const {
    throw SheetError("The cell " + cellName(m_column, m_rowNumber) + " of " + m_part +
                         " holds more than " + std::to_string(Limits::maxCellChars) + " characters",
                     SheetProblem::CellTooLong, cellName(m_column, m_rowNumber));
}

void SheetBuilder::startRow(std::optional<std::string_view> r) {
    // A row without r follows the previous one. The first such row is row 1, since m_rowNumber
    // starts at 0. For example, r="3" followed by a row with no r gives 4.
    std::uint32_t number = m_rowNumber + 1;
    if (r) {
        const auto parsed = parseRowNumber(*r);
        if (!parsed)
            fail("has a row numbered \"" + std::string(*r) + "\", outside 1 to " +
                 std::to_string(Limits::maxRows));
        number = *parsed;
    }
    if (number > Limits::maxRows)
        failTooLarge("has more than " + std::to_string(Limits::maxRows) + " rows");
    // The first row is not compared, so a first row numbered 1 passes even though m_rowNumber is 0
    // then.
    if (m_sawRow && number <= m_rowNumber)
        fail("lists row " + std::to_string(number) + " twice or out of order");
    m_sawRow = true;
    m_rowNumber = number;
    // Resetting the column to 0 lets the row's first unnamed cell take column 1.
    m_column = 0;
    m_sheet.addRow(number);
}

void SheetBuilder::startCell(std::optional<std::string_view> r, std::optional<std::string_view> s,
                             std::optional<std::string_view> t) {
    if (!m_sawRow)
        fail("has a cell outside any row");
    // A cell without r takes the column after the previous cell in the row.
    std::uint32_t column = m_column + 1;
    if (r) {
        const auto ref = parseCellReference(*r);
        if (!ref)
            fail("has a cell named \"" + std::string(*r) + "\", which is no cell of a sheet");
        if (ref->row != m_rowNumber)
            fail("lists the cell " + std::string(*r) + " in row " + std::to_string(m_rowNumber));
        column = ref->column;
    }
    if (column > Limits::maxColumns)
        failTooLarge("has more than " + std::to_string(Limits::maxColumns) + " columns in row " +
                     std::to_string(m_rowNumber));
    // Equal or lower columns fail, so a cell named twice, or named before an earlier neighbour, is
    // caught.
    if (column <= m_column)
        fail("lists the cell " + cellName(column, m_rowNumber) + " twice or out of order");
    m_column = column;
    m_type = typeOf(t);
    m_style = 0;
    // A style that is not a number leaves m_style at 0, since from_chars does not change the
    // target on failure. An index past the kinds table is handled later as Other.
    if (s)
        std::from_chars(s->data(), s->data() + s->size(), m_style);
}

void SheetBuilder::endCell(std::string_view value, std::optional<std::string_view> formula,
                           std::string_view inlineText) {
    const bool formulaShown = m_showFormulas && formula && !formula->empty();
    // A shared cell keeps its index only when its value is shown. A shown formula renders as "="
    // plus the formula, and an empty value renders as empty text.
    if (m_type == Type::Shared && !formulaShown && !value.empty()) {
        m_sheet.addSharedCell(m_column, sharedIndex(value));
        return;
    }
    const std::string text = render(value, formula, inlineText);
    // Bytes bound characters from above: only a long text needs counting.
    if (text.size() > Limits::maxCellChars && utf8Length(text) > Limits::maxCellChars)
        failOverlong();
    // The cell is added under the column startCell checked. The row was already added by startRow.
    m_sheet.addCell(m_column, text);
}

// Checked against the table once it is there (Sheet::resolveSharedStrings).
std::size_t SheetBuilder::sharedIndex(std::string_view value) const {
    // Most indexes are a few digits, read here, where no overflow is possible; anything else
    // goes to the library, which also tells a number too large from no number at all.
    if (!value.empty() && value.size() <= 18) {
        std::size_t index = 0;
        std::size_t i = 0;
        for (; i < value.size(); ++i) {
            // A byte below '0' wraps to a large unsigned value, so the one test catches any
            // non-digit. For example, '/' gives 255.
            const auto digit = static_cast<unsigned char>(value[i] - '0');
            if (digit > 9)
                break;
            index = index * 10 + digit;
        }
        if (i == value.size())
            return index;
    }
    std::size_t index = 0;
    // from_chars takes no sign or space. It reports too large a number as result_out_of_range and
    // an empty value as invalid_argument, and both become the error below.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), index);
    if (ec != std::errc() || end != value.data() + value.size())
        throw SheetError("The cell " + cellName(m_column, m_rowNumber) + " of " + m_part +
                         " refers to the shared string \"" + std::string(value) +
                         "\", which is no index");
    return index;
}

std::string SheetBuilder::render(std::string_view value, std::optional<std::string_view> formula,
                                 std::string_view inlineText) const {
    // A shared formula's other cells have an empty formula element: they show their value.
    if (m_showFormulas && formula && !formula->empty())
        return "=" + std::string(*formula);
    // A shared cell reaches this point only with an empty value, or after a shown formula has
    // already returned.
    if (m_type == Type::Shared)
        return {};
    if (m_type == Type::Inline)
        return decodeEscapes(inlineText);
    if (m_type == Type::Text)
        return decodeEscapes(value);
    // Only typed, untyped-number, boolean and date cells reach here. Empty values give empty text
    // rather than failing numberOf.
    if (value.empty())
        return {};
    if (m_values == CellValues::Typed)
        return typed(value, formula);
    // Any stored value other than "0" counts as TRUE.
    if (m_type == Type::Boolean)
        return value == "0" ? "FALSE" : "TRUE";
    // A style index past the table means an unknown format, which is treated like General.
    const NumberKind styled = m_style >= m_kinds.size() ? NumberKind::Other : m_kinds[m_style];
    if (m_type == Type::Date) {
        // A date whatever the cell's format; a text that is no date is shown as written.
        auto text = isoDateText(
            value, styled == NumberKind::Time ? NumberKind::Time : NumberKind::DateTime, m_format);
        return text ? std::move(*text) : decodeEscapes(value);
    }
    // A formula's cached value is a plain value, whatever the cell's format: any cell with a
    // formula element, a shared formula's other cells (whose element is empty) included.
    const NumberKind kind = formula ? NumberKind::Other : styled;
    // General is tried as decimal text first; numberText handles what that declines.
    if (kind == NumberKind::Other) {
        if (auto text = generalTextOfDecimal(value, m_format))
            return std::move(*text);
    }
    return numberText(numberOf(value), kind, m_date1904, m_format);
}

double SheetBuilder::numberOf(std::string_view value) const {
    double number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // Trailing bytes, a leading '+' or space, and infinity or NaN are all refused. "1e400" is out
    // of range and fails too.
    if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(number))
        throw SheetError("The cell " + cellName(m_column, m_rowNumber) + " of " + m_part +
                             " holds \"" + std::string(value) + "\", which is not a number",
                         SheetProblem::CellNotANumber, cellName(m_column, m_rowNumber),
                         std::string(value));
    return number;
}

std::string SheetBuilder::typed(std::string_view value,
                                std::optional<std::string_view> formula) const {
    // A failed to_chars gives the mark alone with no digits.
    const auto marked = [](char kind, double number) {
        // The shortest text that reads back as the same number.
        char digits[32];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
        return std::string{typedMark, kind} + std::string(digits, ec == std::errc() ? end : digits);
    };
    if (m_type == Type::Boolean)
        return marked('b', value == "0" ? 0 : 1);
    const NumberKind styled = m_style >= m_kinds.size() ? NumberKind::Other : m_kinds[m_style];
    if (m_type == Type::Date) {
        // Written as ISO 8601: shown as a date and time, or as a time with a time format; a text
        // that is no date stays the text it is shown as.
        const std::optional<double> serial = isoDateSerial(value);
        // When the text is not a date, it stays the text.
        if (!serial)
            return decodeEscapes(value);
        return marked(styled == NumberKind::Time ? 'H' : 'T', *serial);
    }
    const double number = numberOf(value);
    // A formula's cached value is not read as a date, time or datetime, whatever its format.
    const NumberKind kind = formula ? NumberKind::Other : styled;
    // A date's serial counts from 1904 in the other system: 1462 days later in the 1900 one.
    const double serial = m_date1904 ? number + 1462 : number;
    switch (kind) {
    case NumberKind::Date:
        return marked('D', serial);
    case NumberKind::DateTime:
        return marked('T', serial);
    case NumberKind::Time:
        // A time keeps the stored number, and the date system does not shift it.
        return marked('H', number);
    case NumberKind::Other:
        break;
    }
    return marked('n', number);
}

} // namespace sheet
