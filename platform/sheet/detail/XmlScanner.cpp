/*
 * Checks a UTF-8 part for well-formedness as it streams and reports its elements, by local name,
 * and its text to an XmlHandler. feed() scans each chunk where it lies and keeps only an
 * unfinished token in m_pending, which later chunks complete. finish() scans that rest with final
 * set, so any unfinished token or open element becomes an error. scan() dispatches by m_mode to
 * markup, text or streamed; each returns where scanning resumes, or incomplete. Open element names
 * are stacked in m_open with their offsets in m_openStarts. m_line advances only over consumed
 * bytes, and fail() adds the newlines within the view being scanned.
 */
#include "detail/XmlScanner.h"

#include "detail/Utf8.h"
#include "sheet/SheetError.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sheet {

namespace {

// Returned by a scanning step whose token is not yet whole. scan() stops there, and feed() keeps
// the bytes from that point for the next chunk.
constexpr std::size_t incomplete = std::string_view::npos;
// Long enough for any character reference a writer produces, leading zeros included.
constexpr std::size_t maxReferenceBytes = 1024;

// Classes of bytes, looked up rather than compared: the scanner asks them of every byte of every
// tag.
enum ByteClass : unsigned char { Space = 1, NameStart = 2, Name = 4 };

// Space bytes carry only Space. Letters, "_", ":" and bytes from 0x80 are NameStart and Name;
// digits, "-" and "." are Name only. All others, including "<", ">", "=" and quotes, get no class
// and end a name.
constexpr std::array<unsigned char, 256> byteClasses = [] {
    std::array<unsigned char, 256> t{};
    for (const char c : {' ', '\t', '\n', '\r'})
        t[static_cast<unsigned char>(c)] = Space;
    for (int c = 0; c < 256; ++c) {
        // Bytes of multi-byte UTF-8 sequences count as name characters; the sequences themselves
        // are checked where a name holds one.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80)
            t[static_cast<std::size_t>(c)] = NameStart | Name;
        else if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            t[static_cast<std::size_t>(c)] = Name;
    }
    return t;
}();

bool isSpace(char c) {
    return (byteClasses[static_cast<unsigned char>(c)] & Space) != 0;
}

bool isNameStart(char c) {
    return (byteClasses[static_cast<unsigned char>(c)] & NameStart) != 0;
}

bool isNameChar(char c) {
    return (byteClasses[static_cast<unsigned char>(c)] & Name) != 0;
}

// A name's extent from `p`, found in one pass with what else a tag needs of it: where its local
// part begins (after the last ':') and whether it holds a byte beyond ASCII.
struct NameScan {
    std::size_t end;
    std::size_t local; // offset of the local part within the name
    bool highByte;
};

// Stops at the first byte that is not a name character, which may be the end of the data. Example:
// "x:sheet r" scanned from 0 gives end 7, local 2 (past the colon) and no high byte; with no
// colon, local stays 0.
inline NameScan scanName(std::string_view data, std::size_t p) {
    const std::size_t begin = p;
    const std::size_t n = data.size();
    std::size_t local = 0;
    unsigned char any = 0;
    while (p < n && isNameChar(data[p])) {
        const auto c = static_cast<unsigned char>(data[p]);
        any |= c;
        if (c == ':')
            local = p + 1 - begin;
        ++p;
    }
    return {p, local, (any & 0x80) != 0};
}

// Names are short: comparing them byte by byte beats a call to the library's memcmp.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Whether a name holds a byte beyond ASCII, which only then needs its characters checked.
bool hasHighByte(std::string_view name) {
    unsigned char any = 0;
    for (const char c : name)
        any |= static_cast<unsigned char>(c);
    return (any & 0x80) != 0;
}

// The Char production of XML 1.0: tab, line feed, carriage return and the rest of Unicode, less
// the other controls, the surrogates, U+FFFE and U+FFFF.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the UTF-8 sequence at `p` when it encodes a character XML allows, else 0.
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    std::size_t length = 0;
    char32_t code = 0;
    // Lead bytes C0 and C1 (always overlong), F5 and up (beyond U+10FFFF) and continuation bytes
    // fall to the else. Further examples: E0 80 80 decodes to 0, under 0x800, so it is overlong;
    // ED A0 80 is the surrogate D800; EF BF BE is U+FFFE. All of these give 0.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the view also gives 0, so callers must pass whole
    // sequences; safeCut holds back a cut one for the next chunk.
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (at(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || !isXmlChar(code))
        return 0;
    return length;
}

// The code point of the (valid) UTF-8 sequence of `length` bytes at s[i].
char32_t decodeUtf8(std::string_view s, std::size_t i, std::size_t length) {
    static constexpr unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = static_cast<unsigned char>(s[i]) & leadMask[length];
    for (std::size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return code;
}

// The non-ASCII characters XML allows in names.
bool isNameStartCode(char32_t c) {
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCode(char32_t c) {
    return isNameStartCode(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
           (c >= 0x203F && c <= 0x2040);
}

// What a run of text or an attribute value must stop at; everything else passes as it is.
enum class Context { Text, CData, Value };
using ByteTable = std::array<bool, 256>;

// Bytes below 0x20 are special except tab and line feed, so a carriage return is seen for
// normalizing and any other control is refused. Every byte from 0x80 is special, so its UTF-8 gets
// checked. Text adds "&" and "]" (for "]]>"); CDATA adds neither; a value adds "&", "<", tab and
// line feed, the last two becoming spaces. "<" is not special in text, because a text run never
// goes past one.
constexpr ByteTable specialBytes(Context context) {
    ByteTable t{};
    for (int c = 0; c < 0x20; ++c)
        t[static_cast<std::size_t>(c)] = c != '\t' && c != '\n';
    for (int c = 0x80; c < 0x100; ++c)
        t[static_cast<std::size_t>(c)] = true;
    if (context != Context::CData)
        t['&'] = true;
    if (context == Context::Text)
        t[']'] = true;
    if (context == Context::Value) {
        t['<'] = true;
        t['\t'] = true;
        t['\n'] = true;
    }
    return t;
}

constexpr ByteTable textSpecial = specialBytes(Context::Text);
constexpr ByteTable cdataSpecial = specialBytes(Context::CData);
constexpr ByteTable valueSpecial = specialBytes(Context::Value);

// How much of a run of text can go out before the rest arrives: not a reference without its ";",
// a UTF-8 sequence cut short, a "\r" whose "\n" may follow, or "]" that may begin "]]>".
std::size_t safeCut(std::string_view raw, bool references) {
    std::size_t cut = raw.size();
    if (references) {
        const std::size_t amp = raw.rfind('&');
        if (amp != std::string_view::npos && raw.find(';', amp) == std::string_view::npos)
            cut = amp;
    }
    std::size_t lead = cut;
    for (int back = 0;
         lead > 0 && back < 3 && (static_cast<unsigned char>(raw[lead - 1]) & 0xC0) == 0x80; ++back)
        --lead;
    if (lead > 0 && static_cast<unsigned char>(raw[lead - 1]) >= 0xC0) {
        const auto c = static_cast<unsigned char>(raw[lead - 1]);
        const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (cut - (lead - 1) < need)
            cut = lead - 1;
    }
    while (cut > 0 && raw.size() - cut < 4 && (raw[cut - 1] == ']' || raw[cut - 1] == '\r'))
        --cut;
    return cut;
}

} // namespace

XmlScanner::XmlScanner(std::string partName, XmlHandler& handler)
    : m_part(std::move(partName))
    , m_handler(handler) {}

void XmlScanner::feed(std::string_view chunk) {
    // An unfinished token is completed from the chunk's front, a little more each time, so that
    // the bulk of the chunk is scanned where it lies instead of being copied behind the token.
    for (std::size_t take = 256; !m_pending.empty() && !chunk.empty(); take *= 2) {
        const std::size_t held = m_pending.size();
        // The held token at least doubles each round, because n is at least what is held, so a
        // long token is rescanned from its start only a logarithmic number of times. Example: with
        // 100 bytes of a tag held and a large chunk, 256 bytes are appended; if the tag ends at
        // 150, used is 150, and the chunk is read on from its byte 50.
        const std::size_t n = std::min(chunk.size(), std::max(take, held));
        m_pending.append(chunk.substr(0, n));
        const std::size_t used = scan(m_pending, false);
        // Lines are counted only over bytes a scan has consumed, and each byte once. Held bytes
        // are counted when a later scan consumes them.
        consumed(m_pending, used);
        if (used >= held) {
            // What was held is done; the chunk is read on from where the scan stopped.
            chunk.remove_prefix(used - held);
            m_pending.clear();
        } else {
            chunk.remove_prefix(n);
            m_pending.erase(0, used);
        }
    }
    if (chunk.empty())
        return;
    const std::size_t used = scan(chunk, false);
    consumed(chunk, used);
    // What the scan left, an unfinished token, is copied, so the chunk need not outlive this call.
    m_pending.assign(chunk.substr(used));
}

void XmlScanner::finish() {
    // m_pending is emptied before the final scan. It is cleared explicitly because a moved-from
    // string is left in an unspecified state.
    const std::string rest = std::move(m_pending);
    m_pending.clear();
    scan(rest, true);
}

void XmlScanner::consumed(std::string_view data, std::size_t count) {
    const char* p = data.data();
    const char* end = p + count;
    while (p < end && (p = static_cast<const char*>(
                           std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
        ++m_line;
        ++p;
    }
}

void XmlScanner::fail(const std::string& what, std::size_t at) const {
    const std::size_t upTo = std::min(at, m_current.size());
    const auto line = m_line + static_cast<std::uint64_t>(std::count(
                                   m_current.begin(),
                                   m_current.begin() + static_cast<std::ptrdiff_t>(upTo), '\n'));
    throw SheetError("The workbook part " + m_part + " is not well-formed XML (line " +
                     std::to_string(line) + "): " + what);
}

// Returns how far the view was consumed; the caller keeps the rest. Until the start is settled it
// returns 0 to wait for more: on a partial UTF-8 byte-order mark, on fewer than six bytes after it
// ("<?xml" and a space), or on a declaration without its "?>". m_started is set only after any
// declaration has been read, so a declaration split across chunks is read again whole from the
// view's start.
std::size_t XmlScanner::scan(std::string_view data, bool final) {
    m_current = data;
    std::size_t pos = 0;
    if (!m_started) {
        static constexpr std::string_view bom = "\xEF\xBB\xBF";
        if (!final && data.size() < bom.size() && bom.substr(0, data.size()) == data)
            return 0;
        if (data.starts_with(bom))
            pos = bom.size();
        else if (data.starts_with("\xFE\xFF") || data.starts_with("\xFF\xFE"))
            fail("it is encoded in UTF-16; only UTF-8 is read", 0);
        if (!final && data.size() - pos < 6)
            return 0; // not yet known whether a declaration follows
        if (data.substr(pos).starts_with("<?xml") && data.size() - pos > 5 &&
            isSpace(data[pos + 5])) {
            m_declarationAllowed = true;
            const std::size_t next = instruction(data, pos);
            m_declarationAllowed = false;
            if (next == incomplete) {
                if (final)
                    fail("its XML declaration never ends", pos);
                if (data.size() > maxTagBytes)
                    fail("its XML declaration is longer than " + std::to_string(maxTagBytes) +
                             " bytes",
                         pos);
                return 0;
            }
            pos = next;
        }
        m_started = true;
    }
    while (pos < data.size()) {
        std::size_t next = 0;
        if (m_mode == Mode::Comment || m_mode == Mode::CData)
            next = streamed(data, pos, final);
        else if (data[pos] == '<')
            next = markup(data, pos, final);
        else
            next = text(data, pos, final);
        // An unfinished token ends the loop and leaves its bytes to be held, with maxTagBytes
        // bounding how much may wait. A step that returns its own start, such as text whose safe
        // cut is empty, also ends the loop.
        if (next == incomplete) {
            if (final)
                fail("it ends in the middle of a tag", pos);
            if (data.size() - pos > maxTagBytes)
                fail("it has a tag or reference longer than " + std::to_string(maxTagBytes) +
                         " bytes",
                     pos);
            break;
        }
        if (next == pos)
            break;
        pos = next;
    }
    // At the end of the part only Epilog is accepted. In Content, the error names the innermost
    // open element, the last name in m_open.
    if (final) {
        switch (m_mode) {
        case Mode::Prolog:
            fail("it has no element", data.size());
        case Mode::Content:
            fail("it ends before its element <" + m_open.substr(m_openStarts.back().begin) +
                     "> is closed",
                 data.size());
        case Mode::Comment:
            fail("it ends inside a comment", data.size());
        case Mode::CData:
            fail("it ends inside a CDATA section", data.size());
        case Mode::Epilog:
            break;
        }
    }
    return pos;
}

// at + 1 is checked, so startTag and endTag may read the byte after "<". A comment remembers in
// m_resume the mode it interrupts, since it may stand in the prolog, the content or the epilog;
// CDATA is allowed only in content. A view ending in a prefix of one of the three openers
// ("<![CD", say) waits for more unless final.
std::size_t XmlScanner::markup(std::string_view data, std::size_t at, bool final) {
    if (at + 1 >= data.size())
        return incomplete;
    const char c = data[at + 1];
    if (c == '/')
        return endTag(data, at);
    if (c == '?')
        return instruction(data, at);
    if (c != '!')
        return startTag(data, at);
    const std::string_view rest = data.substr(at);
    static constexpr std::string_view comment = "<!--", cdata = "<![CDATA[", doctype = "<!DOCTYPE";
    if (rest.starts_with(comment)) {
        m_resume = m_mode;
        m_mode = Mode::Comment;
        return at + comment.size();
    }
    if (rest.starts_with(cdata)) {
        if (m_mode != Mode::Content)
            fail("it has a CDATA section outside its element", at);
        m_mode = Mode::CData;
        return at + cdata.size();
    }
    // Thrown directly rather than through fail(), so this message carries no line.
    if (rest.starts_with(doctype))
        throw SheetError(
            "The workbook part " + m_part +
            " declares a document type, which a workbook never does; the file is refused");
    for (const std::string_view known : {comment, cdata, doctype}) {
        if (!final && rest.size() < known.size() && known.starts_with(rest))
            return incomplete;
    }
    fail("it has a malformed \"<!\" declaration", at);
}

// Attributes are gathered as views into the view being scanned. Values with a special byte are
// decoded into m_values, and m_rewritten records where each one lies. The views into m_values are
// set only once the tag is whole, because later appends may move that buffer. The handler is told
// nothing until the whole tag has been read.
std::size_t XmlScanner::startTag(std::string_view data, std::size_t at) {
    const std::size_t n = data.size();
    std::size_t p = at + 1;
    if (!isNameStart(data[p]))
        fail("it has a \"<\" that starts no tag", at);
    const NameScan nameScan = scanName(data, p);
    p = nameScan.end;
    if (p == n)
        return incomplete;
    const std::string_view name(data.data() + at + 1, p - at - 1);
    m_attributes.clear();
    m_rewritten.clear();
    m_values.clear();
    bool empty = false;
    for (;;) {
        bool spaced = false;
        while (p < n && isSpace(data[p])) {
            ++p;
            spaced = true;
        }
        if (p == n)
            return incomplete;
        if (data[p] == '>') {
            ++p;
            break;
        }
        if (data[p] == '/') {
            if (p + 1 == n)
                return incomplete;
            if (data[p + 1] != '>')
                fail("the tag <" + std::string(name) + "> is malformed", p);
            p += 2;
            empty = true;
            break;
        }
        // Each attribute needs white space before it, so <c r="A1"t="s"> is refused.
        if (!spaced || !isNameStart(data[p]))
            fail("the tag <" + std::string(name) + "> is malformed", p);
        const std::size_t nameBegin = p;
        const NameScan attributeScan = scanName(data, p);
        p = attributeScan.end;
        if (p == n)
            return incomplete; // the name may go on, and a character in it may be cut
        const std::string_view attribute(data.data() + nameBegin, p - nameBegin);
        if (attributeScan.highByte)
            checkName(attribute, nameBegin);
        while (p < n && isSpace(data[p]))
            ++p;
        if (p == n)
            return incomplete;
        if (data[p] != '=')
            fail("the attribute " + std::string(attribute) + " of <" + std::string(name) +
                     "> has no value",
                 p);
        ++p;
        while (p < n && isSpace(data[p]))
            ++p;
        if (p == n)
            return incomplete;
        const char quote = data[p];
        if (quote != '"' && quote != '\'')
            fail("the attribute " + std::string(attribute) + " of <" + std::string(name) +
                     "> is not quoted",
                 p);
        // Most values hold nothing to check or replace: they are taken where they lie.
        std::size_t valueEnd = p + 1;
        while (valueEnd < n && data[valueEnd] != quote &&
               !valueSpecial[static_cast<unsigned char>(data[valueEnd])])
            ++valueEnd;
        // plain is also false when the scan reached the view's end; memchr then settles whether
        // the value is whole.
        const bool plain = valueEnd < n && data[valueEnd] == quote;
        if (!plain) {
            const void* close = std::memchr(data.data() + valueEnd, quote, n - valueEnd);
            if (!close)
                return incomplete;
            valueEnd = static_cast<std::size_t>(static_cast<const char*>(close) - data.data());
        }
        // Duplicates are compared by the name as written, prefix included, against the attributes
        // before it.
        for (const XmlAttribute& a : m_attributes) {
            if (sameName(a.name, attribute))
                fail("the tag <" + std::string(name) + "> repeats the attribute " +
                         std::string(attribute),
                     nameBegin);
        }
        const std::string_view raw(data.data() + p + 1, valueEnd - p - 1);
        m_attributes.push_back({attribute,
                                std::string_view(attribute.data() + attributeScan.local,
                                                 attribute.size() - attributeScan.local),
                                raw});
        if (!plain) {
            const std::size_t begin = m_values.size();
            rewriteValue(raw, p + 1);
            m_rewritten.push_back({m_attributes.size() - 1, begin, m_values.size() - begin});
        }
        p = valueEnd + 1;
    }
    if (nameScan.highByte)
        checkName(name, at + 1);
    // A start tag in the prolog opens the root; one after the root has closed is refused.
    if (m_mode == Mode::Epilog)
        fail("it has a second element <" + std::string(name) + "> after its root element", at);
    m_mode = Mode::Content;
    for (const Rewritten& r : m_rewritten)
        m_attributes[r.attribute].value = std::string_view(m_values).substr(r.begin, r.length);
    const std::string_view local(name.data() + nameScan.local, name.size() - nameScan.local);
    // m_open holds the open elements' names end to end, and m_openStarts records where each begins
    // and where its local part begins. For example, <worksheet> then <x:row> give "worksheetx:row"
    // with {0, 0} and {9, 2}.
    m_openStarts.push_back({m_open.size(), nameScan.local});
    m_open.append(name);
    m_handler.start(local, XmlAttributes(m_attributes));
    // An empty element gets its end() right after start(), with the same local name.
    return empty ? closeElement(local, p) : p;
}

std::size_t XmlScanner::endTag(std::string_view data, std::size_t at) {
    const std::size_t n = data.size();
    std::size_t p = at + 2;
    // Nearly every end tag is the open element's name and ">": compared as it stands, which
    // is all the reading below would find of it.
    if (!m_openStarts.empty()) {
        const std::size_t begin = m_openStarts.back().begin;
        const std::string_view open(m_open.data() + begin, m_open.size() - begin);
        if (p + open.size() < n && data[p + open.size()] == '>' &&
            sameName(std::string_view(data.data() + p, open.size()), open)) {
            const std::size_t local = m_openStarts.back().local;
            // The local name is a view into the data, not into m_open, which closeElement
            // truncates before calling end().
            return closeElement(std::string_view(data.data() + p + local, open.size() - local),
                                p + open.size() + 1);
        }
    }
    // Reached when the fast path does not apply, for instance a name followed by white space
    // (</row >) or a view ending inside the tag. The name must then match the innermost open
    // element exactly, prefix included.
    if (p == n)
        return incomplete;
    if (!isNameStart(data[p]))
        fail("it has a malformed end tag", at);
    const NameScan nameScan = scanName(data, p);
    p = nameScan.end;
    const std::string_view name = data.substr(at + 2, p - at - 2);
    while (p < n && isSpace(data[p]))
        ++p;
    if (p == n)
        return incomplete;
    if (data[p] != '>')
        fail("the end tag </" + std::string(name) + "> is malformed", p);
    if (m_openStarts.empty())
        fail("it has an end tag </" + std::string(name) + "> outside its root element", at);
    const std::string_view open = std::string_view(m_open).substr(m_openStarts.back().begin);
    if (!sameName(open, name))
        fail("the element <" + std::string(open) + "> is closed by </" + std::string(name) + ">",
             at);
    return closeElement(name.substr(nameScan.local), p + 1);
}

// Ends the innermost open element, telling the handler its local name (as it stands in the
// data); `next` is where the scan goes on.
std::size_t XmlScanner::closeElement(std::string_view local, std::size_t next) {
    // The stack is popped before end() is called; when it empties, the scan moves to the epilog.
    m_open.resize(m_openStarts.back().begin);
    m_openStarts.pop_back();
    m_handler.end(local);
    if (m_openStarts.empty())
        m_mode = Mode::Epilog;
    return next;
}

// Waits for "?>" before checking anything, so an instruction is always judged whole. The target
// must be followed by "?>" or white space, and the whole body must be valid characters.
std::size_t XmlScanner::instruction(std::string_view data, std::size_t at) {
    const std::size_t close = data.find("?>", at + 2);
    if (close == std::string_view::npos)
        return incomplete;
    std::size_t p = at + 2;
    if (p >= close || !isNameStart(data[p]))
        fail("it has a malformed processing instruction", at);
    while (p < close && isNameChar(data[p]))
        ++p;
    const std::string_view target = data.substr(at + 2, p - at - 2);
    checkName(target, at + 2);
    if (p < close && !isSpace(data[p]))
        fail("it has a malformed processing instruction", at);
    checkChars(data.substr(at + 2, close - at - 2), at);
    // An ASCII case fold: "XML" and "Xml" are reserved and refused. Only a lowercase xml target at
    // the start of the part is a declaration.
    const bool reserved = target.size() == 3 && (target[0] | 0x20) == 'x' &&
                          (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l';
    if (reserved && target != "xml")
        fail("it has a processing instruction named " + std::string(target) +
                 ", a name XML reserves",
             at);
    if (reserved) {
        if (!m_declarationAllowed)
            fail("it has an XML declaration that is not at its start", at);
        declaration(data.substr(p, close - p), at);
    }
    return close + 2;
}

// Reads name = quoted value pairs, then requires the order version, encoding, standalone, with
// none repeated. next only moves forward past each name, so a repeat or a name out of order runs
// it to 3. Example: encoding before version fails, because once next has passed version the first
// item must be version.
void XmlScanner::declaration(std::string_view body, std::size_t at) {
    // version="1.x", then optionally encoding and standalone, in that order.
    std::vector<std::pair<std::string_view, std::string_view>> items;
    std::size_t p = 0;
    for (;;) {
        const std::size_t before = p;
        while (p < body.size() && isSpace(body[p]))
            ++p;
        if (p == body.size())
            break;
        const std::size_t nameBegin = p;
        while (p < body.size() && isNameChar(body[p]))
            ++p;
        const std::string_view name = body.substr(nameBegin, p - nameBegin);
        while (p < body.size() && isSpace(body[p]))
            ++p;
        // Each pseudo-attribute needs white space before it, as attributes do.
        if (name.empty() || nameBegin == before || p == body.size() || body[p] != '=')
            fail("its XML declaration is malformed", at);
        ++p;
        while (p < body.size() && isSpace(body[p]))
            ++p;
        if (p == body.size() || (body[p] != '"' && body[p] != '\''))
            fail("its XML declaration is malformed", at);
        const std::size_t close = body.find(body[p], p + 1);
        if (close == std::string_view::npos)
            fail("its XML declaration is malformed", at);
        items.emplace_back(name, body.substr(p + 1, close - p - 1));
        p = close + 1;
    }
    static constexpr std::string_view order[] = {"version", "encoding", "standalone"};
    std::size_t next = 0;
    for (const auto& [name, value] : items) {
        while (next < 3 && order[next] != name)
            ++next;
        if (next == 3 || (next > 0 && items.front().first != "version"))
            fail("its XML declaration is malformed", at);
        ++next;
    }
    // Every value is a run of letters, digits and "._-", as expat reads them (no colon, though
    // an older edition of XML allowed one in a version); any such run, even none, is a version.
    const auto valueChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '-';
    };
    if (items.empty() || items.front().first != "version")
        fail("its XML declaration is malformed", at);
    for (const auto& [name, value] : items) {
        if (!std::all_of(value.begin(), value.end(), valueChar))
            fail("its XML declaration is malformed", at);
    }
    for (const auto& [name, value] : items) {
        if (name == "encoding") {
            std::string upper(value);
            std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
                return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            });
            // The encoding is compared ignoring ASCII case. Any encoding other than UTF-8 (written
            // UTF-8 or UTF8) is refused with an error that names it but gives no line.
            if (upper != "UTF-8" && upper != "UTF8")
                throw SheetError("The workbook part " + m_part + " is written in the encoding " +
                                 std::string(value) + "; only UTF-8 is read");
        } else if (name == "standalone" && value != "yes" && value != "no") {
            fail("its XML declaration is malformed", at);
        }
    }
}

// Comments are checked but never reach the handler; CDATA reaches it as text in which "&" is not
// read as a reference. Both may span chunks: the part seen so far is checked or passed on, and the
// scan resumes in the same mode.
std::size_t XmlScanner::streamed(std::string_view data, std::size_t at, bool final) {
    const std::size_t n = data.size();
    if (m_mode == Mode::Comment) {
        const std::size_t dashes = data.find("--", at);
        // A "--" needs the byte after it to tell a close from a "--" that XML forbids inside a
        // comment.
        if (dashes != std::string_view::npos && dashes + 2 < n) {
            if (data[dashes + 2] != '>')
                fail("it has \"--\" inside a comment", dashes);
            checkChars(data.substr(at, dashes - at), at);
            m_mode = m_resume;
            return dashes + 3;
        }
        if (final)
            fail("it ends inside a comment", n);
        // With no close yet, the last byte (perhaps a "-") or a "--" at the very end is held back,
        // so a "-->" split by a chunk boundary is found next time.
        const std::size_t end = dashes != std::string_view::npos ? dashes : n - 1;
        const std::size_t cut = safeCut(data.substr(at, end - at), false);
        checkChars(data.substr(at, cut), at);
        return at + cut;
    }
    const std::size_t close = data.find("]]>", at);
    if (close != std::string_view::npos) {
        emitText(data.substr(at, close - at), at, true);
        m_mode = Mode::Content;
        return close + 3;
    }
    if (final)
        fail("it ends inside a CDATA section", n);
    // Two bytes are held back, as they may be the "]]" of a "]]>" split by the chunk.
    const std::size_t keep = std::min<std::size_t>(2, n - at);
    const std::size_t cut = safeCut(data.substr(at, n - at - keep), false);
    emitText(data.substr(at, cut), at, true);
    return at + cut;
}

// Outside the root element only white space is allowed, and it is dropped. Inside, a run ended by
// "<" or by the part's end goes out whole. Otherwise the safe prefix goes out and the rest waits,
// so the handler may get one run of text in several calls.
std::size_t XmlScanner::text(std::string_view data, std::size_t at, bool final) {
    const void* lt = std::memchr(data.data() + at, '<', data.size() - at);
    const std::size_t end =
        lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - data.data()) : data.size();
    const std::string_view raw = data.substr(at, end - at);
    if (m_mode != Mode::Content) {
        if (!std::all_of(raw.begin(), raw.end(), isSpace))
            fail(m_mode == Mode::Prolog ? "it has text before its root element"
                                        : "it has text after its root element",
                 at);
        return end;
    }
    if (lt || final) {
        emitText(raw, at, false);
        return end;
    }
    const std::size_t cut = safeCut(raw, true);
    // More than maxReferenceBytes held after an "&" can never become a reference that reference()
    // accepts, so it fails now rather than waiting.
    if (raw.size() - cut > maxReferenceBytes)
        fail("it has a reference that never ends", at + cut);
    emitText(raw.substr(0, cut), at, false);
    return at + cut;
}

// Used for comments and processing instructions: UTF-8 is checked and controls other than tab,
// line feed and carriage return are refused. Nothing is rewritten.
void XmlScanner::checkChars(std::string_view raw, std::size_t at) const {
    for (std::size_t i = 0; i < raw.size();) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c >= 0x80) {
            i += character(raw, i, at);
        } else if (c < 0x20 && !isSpace(static_cast<char>(c))) {
            fail("it has the control character " + std::to_string(c), at + i);
        } else {
            ++i;
        }
    }
}

std::size_t XmlScanner::character(std::string_view raw, std::size_t i, std::size_t at) const {
    const std::size_t length = utf8Sequence(raw, i);
    if (length == 0)
        fail("it has a byte that is no UTF-8 character XML allows", at + i);
    return length;
}

// Only names with a high byte get past hasHighByte, and their ASCII bytes were already settled by
// byteClasses. A high byte in the name's first position must be able to start a name; later it
// need only be a name character. m_nonAsciiName records that such a name was seen.
void XmlScanner::checkName(std::string_view name, std::size_t at) {
    if (!hasHighByte(name))
        return;
    for (std::size_t i = 0; i < name.size();) {
        if (static_cast<unsigned char>(name[i]) < 0x80) {
            ++i;
            continue;
        }
        m_nonAsciiName = true;
        const std::size_t length = character(name, i, at);
        const char32_t code = decodeUtf8(name, i, length);
        if (!(i == 0 ? isNameStartCode(code) : isNameCode(code)))
            fail("it has the character U+" + std::to_string(code) + " in a name", at + i);
        i += length;
    }
}

// Numeric references are decimal, or hex with a lowercase "x" only, so "&#X41;" fails. The running
// check against 0x10FFFF allows any number of leading zeros and prevents overflow. Examples:
// "&#x41;" and "&#0065;" give "A"; "&#xD800;" fails as no XML character. Only the five predefined
// names are known. Returns the index after ";".
std::size_t XmlScanner::reference(std::string_view raw, std::size_t i, std::size_t at,
                                  std::string& out) const {
    const std::size_t semicolon = raw.find(';', i + 1);
    if (semicolon == std::string_view::npos || semicolon - i > maxReferenceBytes)
        fail("it has a \"&\" that begins no reference", at + i);
    const std::string_view body = raw.substr(i + 1, semicolon - i - 1);
    if (body.starts_with('#')) {
        const bool hex = body.size() > 1 && body[1] == 'x';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        char32_t code = 0;
        bool valid = !digits.empty();
        for (const char d : digits) {
            unsigned value = 0;
            if (d >= '0' && d <= '9')
                value = static_cast<unsigned>(d - '0');
            else if (hex && d >= 'a' && d <= 'f')
                value = static_cast<unsigned>(d - 'a' + 10);
            else if (hex && d >= 'A' && d <= 'F')
                value = static_cast<unsigned>(d - 'A' + 10);
            else
                valid = false;
            if (!valid)
                break;
            code = code * (hex ? 16 : 10) + value;
            if (code > 0x10FFFF)
                valid = false;
        }
        if (!valid || !isXmlChar(code))
            fail("it refers to &" + std::string(body) + ";, which is no character XML allows",
                 at + i);
        appendUtf8(out, code);
    } else if (body == "lt") {
        out += '<';
    } else if (body == "gt") {
        out += '>';
    } else if (body == "amp") {
        out += '&';
    } else if (body == "quot") {
        out += '"';
    } else if (body == "apos") {
        out += '\'';
    } else {
        fail("it refers to the entity &" + std::string(body) + ";, which is not defined", at + i);
    }
    return semicolon + 1;
}

// Copies only when needed: raw goes to the handler as it lies unless a "\r" or "&" appears, and
// from the first of those the text is built in m_text. Example: "a\r\nb&lt;" reaches the handler
// as "a\nb<". In CDATA, "&" and "]" are not special, so they pass literally.
void XmlScanner::emitText(std::string_view raw, std::size_t at, bool cdata) {
    if (raw.empty())
        return;
    const ByteTable& special = cdata ? cdataSpecial : textSpecial;
    std::size_t i = 0;
    std::size_t copied = 0; // raw[copied, i) is still to be copied once copying has begun
    bool copying = false;
    while (i < raw.size()) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (!special[c]) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            i += character(raw, i, at);
            continue;
        }
        if (c == ']') {
            if (raw.substr(i).starts_with("]]>"))
                fail("it has \"]]>\" in its text", at + i);
            ++i;
            continue;
        }
        if (c != '\r' && c != '&')
            fail("it has the control character " + std::to_string(c), at + i);
        if (!copying) {
            m_text.clear();
            copying = true;
        }
        m_text.append(raw.substr(copied, i - copied));
        if (c == '\r') {
            m_text += '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else {
            i = reference(raw, i, at, m_text);
        }
        copied = i;
    }
    if (!copying) {
        m_handler.text(raw);
        return;
    }
    m_text.append(raw.substr(copied));
    m_handler.text(m_text);
}

// Example: "a\r\nb" becomes "a b", while "a&#10;b" keeps its line feed, because the reference is
// decoded straight into m_values after normalizing. Each value is appended to m_values after those
// of the earlier attributes in the same tag.
void XmlScanner::rewriteValue(std::string_view raw, std::size_t at) {
    std::size_t i = 0;
    std::size_t copied = 0;
    while (i < raw.size()) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (!valueSpecial[c]) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            i += character(raw, i, at);
            continue;
        }
        if (c == '<')
            fail("it has a \"<\" inside an attribute value", at + i);
        if (c != '\t' && c != '\n' && c != '\r' && c != '&')
            fail("it has the control character " + std::to_string(c), at + i);
        m_values.append(raw.substr(copied, i - copied));
        if (c == '&') {
            i = reference(raw, i, at, m_values);
        } else {
            // Literal line ends and tabs in a value are spaces; a "\r\n" pair is one.
            m_values += ' ';
            i += c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        }
        copied = i;
    }
    m_values.append(raw.substr(copied));
}

} // namespace sheet
