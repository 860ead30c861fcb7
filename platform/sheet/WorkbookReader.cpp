#include "sheet/WorkbookReader.h"

#include "sheet/CellReference.h"
#include "sheet/CellText.h"
#include "sheet/Limits.h"
#include "sheet/Relationships.h"
#include "sheet/SheetError.h"
#include "sheet/Utf8.h"
#include "sheet/WorkbookParts.h"
#include "sheet/XmlScanner.h"
#include "sheet/ZipPackage.h"

#include <charconv>
#include <cmath>
#include <future>

namespace sheet {

namespace {

// The sheet part's rows and cells, rendered as they arrive.
class SheetHandler : public XmlHandler {
    // A cell's t attribute: "s", "inlineStr", "str", "e" and "d" (shown as written), "b"; any
    // other value, or none, is a number.
    enum class Type { Number, Shared, Inline, Text, Boolean };
    static Type typeOf(const char* t)
    {
        if (!t)
            return Type::Number;
        const std::string_view v(t);
        if (v == "s")
            return Type::Shared;
        if (v == "inlineStr")
            return Type::Inline;
        if (v == "str" || v == "e" || v == "d")
            return Type::Text;
        if (v == "b")
            return Type::Boolean;
        return Type::Number;
    }

public:
    SheetHandler(const std::string& part, const std::vector<NumberKind>& kinds, bool date1904,
                 const RegionalFormat& format, Sheet& sheet)
        : m_part(part)
        , m_kinds(kinds)
        , m_date1904(date1904)
        , m_format(format)
        , m_sheet(sheet)
    {
    }

    void start(std::string_view name, const XmlAttributes& a) override
    {
        if (name == "sheetView") {
            const char* v = a.get("showFormulas");
            m_showFormulas = v && (std::string_view(v) == "1" || std::string_view(v) == "true");
        } else if (name == "sheetData") {
            m_inData = true;
        } else if (!m_inData) {
            return;
        } else if (name == "row") {
            startRow(a.get("r"));
        } else if (name == "c") {
            startCell(a);
        } else if (m_inCell && (name == "v" || name == "f")) {
            m_text = name == "v" ? &m_value : &m_formula;
        } else if (m_inCell && name == "is") {
            m_inInline = true;
        } else if (m_inInline && name == "rPh") {
            ++m_phonetic;
        } else if (m_inInline && name == "t" && m_phonetic == 0) {
            m_text = &m_inlineText;
        }
    }

    void end(std::string_view name) override
    {
        if (name == "sheetData") {
            m_inData = false;
        } else if (!m_inData) {
            return;
        } else if (name == "v" || name == "f" || name == "t") {
            m_text = nullptr;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "is") {
            m_inInline = false;
        } else if (name == "c") {
            endCell();
        }
    }

    void text(std::string_view t) override
    {
        if (!m_text)
            return;
        m_text->append(t);
        if (m_text->size() > 4 * Limits::maxCellChars)
            throw SheetError("The cell " + cellName(m_column, m_rowNumber) + " of " + m_part
                             + " holds more than " + std::to_string(Limits::maxCellChars) + " characters");
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw SheetError("The sheet " + m_part + " " + what);
    }

    void startRow(const char* r)
    {
        std::uint32_t number = m_rowNumber + 1;
        if (r) {
            const auto parsed = parseRowNumber(r);
            if (!parsed)
                fail(std::string("has a row numbered \"") + r + "\", outside 1 to " + std::to_string(Limits::maxRows));
            number = *parsed;
        }
        if (number > Limits::maxRows)
            fail("has more than " + std::to_string(Limits::maxRows) + " rows");
        if (m_sawRow && number <= m_rowNumber)
            fail("lists row " + std::to_string(number) + " twice or out of order");
        m_sawRow = true;
        m_rowNumber = number;
        m_column = 0;
        m_sheet.addRow(number);
    }

    void startCell(const XmlAttributes& a)
    {
        if (!m_sawRow)
            fail("has a cell outside any row");
        std::uint32_t column = m_column + 1;
        if (const char* r = a.get("r")) {
            const auto ref = parseCellReference(r);
            if (!ref)
                fail(std::string("has a cell named \"") + r + "\", which is no cell of a sheet");
            if (ref->row != m_rowNumber)
                fail("lists the cell " + std::string(r) + " in row " + std::to_string(m_rowNumber));
            column = ref->column;
        }
        if (column > Limits::maxColumns)
            fail("has more than " + std::to_string(Limits::maxColumns) + " columns in row " + std::to_string(m_rowNumber));
        if (column <= m_column)
            fail("lists the cell " + cellName(column, m_rowNumber) + " twice or out of order");
        m_column = column;
        m_inCell = true;
        const char* t = a.get("t");
        m_type = typeOf(t);
        m_style = 0;
        if (const char* s = a.get("s")) {
            const std::string_view sv(s);
            std::from_chars(sv.data(), sv.data() + sv.size(), m_style);
        }
        m_value.clear();
        m_formula.clear();
        m_inlineText.clear();
        m_phonetic = 0;
    }

    void endCell()
    {
        if (!m_inCell)
            return;
        m_inCell = false;
        m_text = nullptr;
        if (m_type == Type::Shared && !(m_showFormulas && !m_formula.empty()) && !m_value.empty()) {
            m_sheet.addSharedCell(m_column, sharedIndex());
            return;
        }
        const std::string text = render();
        if (utf8Length(text) > Limits::maxCellChars)
            throw SheetError("The cell " + cellName(m_column, m_rowNumber) + " of " + m_part
                             + " holds more than " + std::to_string(Limits::maxCellChars) + " characters");
        m_sheet.addCell(m_column, text);
    }

    // Checked against the table once it is there (Sheet::resolveSharedStrings).
    std::size_t sharedIndex() const
    {
        std::size_t index = 0;
        const auto [end, ec] = std::from_chars(m_value.data(), m_value.data() + m_value.size(), index);
        if (ec != std::errc() || end != m_value.data() + m_value.size())
            throw SheetError("The cell " + cellName(m_column, m_rowNumber) + " of " + m_part
                             + " refers to the shared string \"" + m_value + "\", which is no index");
        return index;
    }

    std::string render() const
    {
        if (m_showFormulas && !m_formula.empty())
            return "=" + m_formula;
        if (m_type == Type::Shared)
            return {};
        if (m_type == Type::Inline)
            return decodeEscapes(m_inlineText);
        if (m_type == Type::Text)
            return decodeEscapes(m_value);
        if (m_type == Type::Boolean)
            return m_value.empty() ? std::string() : (m_value == "0" ? "FALSE" : "TRUE");
        if (m_value.empty())
            return {};
        double number = 0;
        const auto [end, ec] = std::from_chars(m_value.data(), m_value.data() + m_value.size(), number);
        if (ec != std::errc() || end != m_value.data() + m_value.size() || !std::isfinite(number))
            throw SheetError("The cell " + cellName(m_column, m_rowNumber) + " of " + m_part + " holds \""
                             + m_value + "\", which is not a number");
        // A formula's cached value is a plain value, whatever the cell's format.
        const NumberKind kind = !m_formula.empty() || m_style >= m_kinds.size() ? NumberKind::Other : m_kinds[m_style];
        return numberText(number, kind, m_date1904, m_format);
    }

    const std::string& m_part;
    const std::vector<NumberKind>& m_kinds;
    bool m_date1904;
    const RegionalFormat& m_format;
    Sheet& m_sheet;

    bool m_showFormulas = false;
    bool m_sawRow = false;
    bool m_inData = false;
    bool m_inCell = false;
    bool m_inInline = false;
    int m_phonetic = 0;
    std::uint32_t m_rowNumber = 0;
    std::uint32_t m_column = 0;
    Type m_type = Type::Number;
    std::size_t m_style = 0;
    std::string m_value;
    std::string m_formula;
    std::string m_inlineText;
    std::string* m_text = nullptr;
};

std::vector<Relationship> relationshipsOf(const ZipPackage& package, const std::string& part)
{
    const std::string rels = relationshipsPartOf(part);
    if (!package.contains(rels))
        return {};
    return parseRelationships(rels, package.readAll(rels, Limits::maxSmallPartBytes), part);
}

std::string requirePart(const ZipPackage& package, const Relationship* r, const std::string& what)
{
    if (!r || r->external || !package.contains(r->target))
        throw SheetError("The workbook has no " + what + " part; it is not an .xlsx workbook this program reads");
    return r->target;
}

} // namespace

namespace {

Sheet readPackage(const ZipPackage& package, const RegionalFormat& format)
{
    if (!package.contains("_rels/.rels"))
        throw SheetError(unsupportedFormat);
    const auto root = relationshipsOf(package, "");
    const std::string workbookPart = requirePart(package, findByKind(root, "officeDocument"), "workbook");
    const WorkbookInfo workbook = parseWorkbook(workbookPart, package.readAll(workbookPart, Limits::maxSmallPartBytes));
    const auto parts = relationshipsOf(package, workbookPart);

    // The shared strings are read on a second core while this one reads the sheet, whose part
    // is inflated on yet another thread; the sheet's cells take their strings at the end. An
    // error of the shared strings is told before any that follows, as if read one after another.
    std::future<StringTable> shared;
    if (const Relationship* r = findByKind(parts, "sharedStrings"); r && !r->external && package.contains(r->target)) {
        shared = std::async(std::launch::async, [own = package.reopen(), part = r->target] {
            return parseSharedStrings(part, own->readAll(part, Limits::maxPartBytes));
        });
    }
    Sheet sheet;
    std::string sheetPart;
    try {
        std::vector<NumberKind> kinds;
        if (const Relationship* r = findByKind(parts, "styles"); r && !r->external && package.contains(r->target))
            kinds = parseCellFormats(r->target, package.readAll(r->target, Limits::maxSmallPartBytes));
        const SheetEntry& active = workbook.sheets[workbook.activeTab];
        sheetPart = requirePart(package, findById(parts, active.relationshipId), "sheet \"" + active.name + "\"");
        sheet.name = active.name;
        SheetHandler handler(sheetPart, kinds, workbook.date1904, format, sheet);
        XmlScanner reader(sheetPart, handler);
        package.readAhead(sheetPart, Limits::maxPartBytes, [&](std::string_view chunk) { reader.feed(chunk); });
        reader.finish();
    } catch (...) {
        if (shared.valid())
            shared.get(); // its error first, if it has one
        throw;
    }
    sheet.resolveSharedStrings(shared.valid() ? shared.get() : StringTable(), sheetPart);
    return sheet;
}

} // namespace

Sheet readActiveSheet(const std::string& path, const RegionalFormat& format)
{
    return readPackage(ZipPackage(path), format);
}

Sheet readActiveSheetFromBytes(std::string_view bytes, const RegionalFormat& format)
{
    return readPackage(ZipPackage(ZipPackage::InMemory{}, bytes), format);
}

Sheet readSheetPart(const std::string& part, std::string_view xml, StringTable sharedStrings,
                    const std::vector<NumberKind>& cellFormats, bool date1904, const RegionalFormat& format)
{
    Sheet sheet;
    SheetHandler handler(part, cellFormats, date1904, format, sheet);
    XmlScanner::parse(part, xml, handler);
    sheet.resolveSharedStrings(std::move(sharedStrings), part);
    return sheet;
}

} // namespace sheet
