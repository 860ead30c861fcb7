/*
 * Reads three workbook parts into plain data: the workbook's sheet list, active tab and date
 * system; the shared-string table; and the number kind of each cell format. The workbook and
 * styles parts are transcoded whole to UTF-8 and parsed by XmlReader into a handler that collects
 * what it needs. The shared strings instead stream through a Utf8Transcoder into an XmlScanner,
 * whose events build the StringTable. Attribute text is read through isTrue and toNumber, which
 * fall back rather than fail on absent or malformed values.
 */
#include "detail/WorkbookParts.h"

#include "detail/Limits.h"
#include "sheet/SheetError.h"
#include "detail/Utf8.h"
#include "detail/Utf8Transcoder.h"
#include "detail/XmlReader.h"
#include "detail/XmlScanner.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace sheet {

namespace {

// Only "1" and "true" count as true; an absent attribute, "0", "false", "TRUE" or anything else
// reads as false.
bool isTrue(std::optional<std::string_view> v)
{
    return v && (*v == "1" || *v == "true");
}

// The whole value must be a decimal integer that fits in a long. std::from_chars takes no leading
// space or "+", so " 3", "+3", "3x", an empty value or an overflow all give the fallback, while
// "-2" gives -2.
long toNumber(std::optional<std::string_view> v, long fallback)
{
    if (!v)
        return fallback;
    long n = fallback;
    const std::string_view s = *v;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size() ? n : fallback;
}

// Takes elements by local name wherever they stand. Each sheet element adds an entry, with an
// empty name or id when one is absent; only the first workbookView sets activeTab, and a negative
// value becomes 0. parseWorkbook later resets an activeTab that lies past the last sheet.
class WorkbookHandler : public XmlHandler {
public:
    void start(std::string_view name, const XmlAttributes& a) override
    {
        if (name == "sheet") {
            info.sheets.push_back({std::string(a.get("name").value_or("")), std::string(a.get("id").value_or(""))});
        } else if (name == "workbookView" && !m_sawView) {
            m_sawView = true;
            const long tab = toNumber(a.get("activeTab"), 0);
            info.activeTab = tab < 0 ? 0 : static_cast<std::size_t>(tab);
        } else if (name == "workbookPr") {
            info.date1904 = isTrue(a.get("date1904"));
        }
    }
    void end(std::string_view) override {}

    WorkbookInfo info;

private:
    bool m_sawView = false;
};

} // namespace

// Collects one string per si item. Text is taken only inside a t within an si and outside every
// rPh, so the runs of a rich-text item are joined in order and phonetic readings are dropped.
// m_phonetic counts the open rPh elements rather than flagging one.
class SharedStringsReader::Handler : public XmlHandler {
public:
    Handler(const std::string& part, std::size_t partBytes)
        : m_part(part)
        , m_partBytes(partBytes)
    {
    }
    void start(std::string_view name, const XmlAttributes& a) override
    {
        // Example: uniqueCount="1000000" in a 50000-byte part reserves 10000 entries, the part's
        // bytes over five. Without uniqueCount the count attribute is used, and without either
        // nothing is reserved.
        if (name == "sst") {
            // Room for the count the table gives, as far as the part can hold that many (an item
            // takes at least "<si/>").
            const long count = toNumber(a.get("uniqueCount"), toNumber(a.get("count"), 0));
            // The text is never longer than the part (the table grows if the size was not known).
            if (count > 0)
                strings.reserve(m_partBytes, std::min({static_cast<std::size_t>(count), Limits::maxSharedStrings, m_partBytes / 5}));
        } else if (name == "si") {
            // Cleared for each item, so an si without any t still adds an empty string, which
            // keeps later items at their indexes.
            m_current.clear();
            m_inItem = true;
        } else if (name == "rPh") {
            ++m_phonetic;
        } else if (name == "t" && m_inItem && m_phonetic == 0) {
            m_inText = true;
        }
    }
    void end(std::string_view name) override
    {
        if (name == "t") {
            m_inText = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "si") {
            if (strings.size() >= Limits::maxSharedStrings)
                throw SheetError("The workbook part " + m_part + " holds more than "
                                 + std::to_string(Limits::maxSharedStrings) + " shared strings");
            if (m_current.find("_x") == std::string::npos)
                strings.add(m_current);
            else
                strings.add(decodeEscapes(m_current));
            m_inItem = false;
        }
    }
    void text(std::string_view t) override
    {
        if (!m_inText)
            return;
        // One t can arrive in several text() calls, since the scanner passes text on in pieces as
        // chunks stream in; hence the append and the running length check.
        m_current.append(t);
        // Bytes, not characters: a generous cap that a legal cell never reaches.
        if (m_current.size() > 4 * Limits::maxCellChars)
            throw SheetError("A shared string in " + m_part + " is longer than a cell can hold");
    }

    StringTable strings;

private:
    std::string m_part;
    std::size_t m_partBytes;
    std::string m_current;
    bool m_inItem = false;
    bool m_inText = false;
    int m_phonetic = 0;
};

namespace {

// numFmt entries are taken wherever they stand, keyed by id, and a later one with the same id
// replaces an earlier one. An xf counts only inside cellXfs, and in order, so its position is the
// cell format index; xf entries of other lists are ignored.
class StylesHandler : public XmlHandler {
public:
    explicit StylesHandler(const std::string& part)
        : m_part(part)
    {
    }
    void start(std::string_view name, const XmlAttributes& a) override
    {
        if (name == "numFmt") {
            const long id = toNumber(a.get("numFmtId"), -1);
            if (id >= 0)
                m_custom[id] = classifyFormatCode(a.get("formatCode").value_or(""));
        } else if (name == "cellXfs") {
            m_inCellXfs = true;
        } else if (name == "xf" && m_inCellXfs) {
            if (m_xfIds.size() >= Limits::maxStyles)
                throw SheetError("The workbook part " + m_part + " holds more cell formats than a workbook may");
            m_xfIds.push_back(toNumber(a.get("numFmtId"), 0));
        }
    }
    void end(std::string_view name) override
    {
        if (name == "cellXfs")
            m_inCellXfs = false;
    }

    // Resolved after the whole part is read, so numFmts may come before or after cellXfs. A custom
    // format with the xf's id wins over the built-in kind, and an xf without numFmtId uses id 0.
    std::vector<NumberKind> kinds() const
    {
        std::vector<NumberKind> out;
        out.reserve(m_xfIds.size());
        for (long id : m_xfIds) {
            const auto custom = m_custom.find(id);
            out.push_back(custom != m_custom.end() ? custom->second : builtInKind(static_cast<int>(id)));
        }
        return out;
    }

private:
    std::string m_part;
    std::map<long, NumberKind> m_custom;
    std::vector<long> m_xfIds;
    bool m_inCellXfs = false;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Each escape is exactly seven bytes: "_x", four hex digits, "_". So "a_x0041_b" gives "aAb". A
// match is consumed whole and not rescanned, so "_x005F_x0041_" gives "_x0041_". A run with a
// non-hex digit, such as "_x00G1_", is copied byte by byte.
std::string decodeEscapes(std::string_view text)
{
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            int value = 0;
            bool hex = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const int h = hexValue(text[i + k]);
                hex = hex && h >= 0;
                value = value * 16 + (h < 0 ? 0 : h);
            }
            if (hex) {
                // A lone surrogate is no character: the replacement character stands for it.
                appendUtf8(out, value >= 0xD800 && value <= 0xDFFF ? U'\uFFFD' : static_cast<char32_t>(value));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Fails when no sheet is listed; an activeTab beyond the last sheet falls back to the first.
WorkbookInfo parseWorkbook(const std::string& part, std::string_view xml)
{
    WorkbookHandler handler;
    XmlReader::parse(part, Utf8Transcoder::toUtf8(part, std::string(xml)), handler);
    if (handler.info.sheets.empty())
        throw SheetError("The workbook part " + part + " lists no sheet");
    if (handler.info.activeTab >= handler.info.sheets.size())
        handler.info.activeTab = 0;
    return handler.info;
}

// Members are built in declaration order (handler, scanner, transcoder), each one taking the one
// before it. The transcoder's sink hands every UTF-8 chunk to the scanner, whose events reach the
// handler.
SharedStringsReader::SharedStringsReader(const std::string& part, std::size_t expectedBytes)
    : m_handler(std::make_unique<Handler>(part, expectedBytes))
    , m_scanner(std::make_unique<XmlScanner>(part, *m_handler))
    , m_transcoder(std::make_unique<Utf8Transcoder>(part, [this](std::string_view chunk) { m_scanner->feed(chunk); }))
{
}

SharedStringsReader::~SharedStringsReader() = default;

void SharedStringsReader::feed(std::string_view chunk)
{
    m_transcoder->feed(chunk);
}

// The transcoder finishes first, so the bytes it still holds reach the scanner before the
// scanner's final checks. The strings are then moved out, which leaves the reader spent.
StringTable SharedStringsReader::finish()
{
    m_transcoder->finish();
    m_scanner->finish();
    return std::move(m_handler->strings);
}

StringTable parseSharedStrings(const std::string& part, std::string_view xml)
{
    SharedStringsReader reader(part, xml.size());
    reader.feed(xml);
    return reader.finish();
}

std::vector<NumberKind> parseCellFormats(const std::string& part, std::string_view xml)
{
    StylesHandler handler(part);
    XmlReader::parse(part, Utf8Transcoder::toUtf8(part, std::string(xml)), handler);
    return handler.kinds();
}

} // namespace sheet
