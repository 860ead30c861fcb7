/*
 * Converts a workbook part to UTF-8 while it streams in. feed() first gathers the opening bytes
 * until a byte-order mark, a UTF-16 pattern or the XML declaration shows the encoding. UTF-8 then
 * passes to the sink untouched. Other encodings go through iconv, which keeps any bytes of an
 * unfinished character in m_pending for the next chunk and rewrites the first output's declared
 * encoding to UTF-8. finish() must follow the last feed(): it decides on a head still too short to
 * judge, and it reports a part that ends inside a character. toUtf8 runs the same steps on a whole
 * string.
 */
#include "detail/Utf8Transcoder.h"

#include "sheet/SheetError.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace sheet {

namespace {

// Enough to hold any XML declaration a writer makes, in UTF-16 too.
constexpr std::size_t sniffBytes = 1024;

// Uppercases ASCII letters only and leaves every other byte as it is, so the comparison does not
// depend on the locale.
std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return out;
}

struct Declaration {
    std::size_t valueBegin = 0; // of the encoding's value, when there is one
    std::size_t valueEnd = 0;
    bool complete = false; // its "?>" was seen
};

// Finds the encoding pseudo-attribute of a declaration at `at` in ASCII-compatible text.
Declaration findDeclaration(std::string_view text, std::size_t at) {
    // The offsets returned count from the start of text, not from the declaration, because they
    // add `at`.
    Declaration d;
    if (text.substr(at, 5) != "<?xml")
        return d;
    const std::size_t end = text.find("?>", at);
    if (end == std::string_view::npos)
        return d;
    d.complete = true;
    const std::string_view body = text.substr(at, end - at);
    std::size_t key = body.find("encoding");
    // "encoding" counts only after whitespace, so a match inside another word is skipped.
    while (key != std::string_view::npos && key > 0 && body[key - 1] != ' ' &&
           body[key - 1] != '\t' && body[key - 1] != '\r' && body[key - 1] != '\n')
        key = body.find("encoding", key + 1);
    if (key == std::string_view::npos)
        return d;
    std::size_t p = key + 8;
    while (p < body.size() &&
           (body[p] == ' ' || body[p] == '\t' || body[p] == '\r' || body[p] == '\n'))
        ++p;
    if (p >= body.size() || body[p] != '=')
        return d;
    ++p;
    while (p < body.size() &&
           (body[p] == ' ' || body[p] == '\t' || body[p] == '\r' || body[p] == '\n'))
        ++p;
    if (p >= body.size() || (body[p] != '"' && body[p] != '\''))
        return d;
    const std::size_t close = body.find(body[p], p + 1);
    if (close == std::string_view::npos)
        return d;
    d.valueBegin = at + p + 1;
    d.valueEnd = at + close;
    return d;
}

// The iconv name of a declared single-byte encoding this reader reads, or empty.
std::string singleByteEncoding(std::string_view declared) {
    const std::string name = upper(declared);
    if (name == "ISO-8859-1" || name == "ISO8859-1" || name == "LATIN1")
        return "ISO-8859-1";
    if (name == "US-ASCII" || name == "ASCII")
        return "US-ASCII";
    if (name == "WINDOWS-1252" || name == "CP1252")
        return "WINDOWS-1252";
    return {};
}

} // namespace

Utf8Transcoder::Utf8Transcoder(std::string part, Sink sink)
    : m_part(std::move(part))
    , m_sink(std::move(sink)) {}

Utf8Transcoder::~Utf8Transcoder() {
    // m_iconv is set only after iconv_open succeeded.
    if (m_iconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
}

void Utf8Transcoder::feed(std::string_view chunk) {
    if (m_mode == Mode::Passing) {
        m_sink(chunk);
        return;
    }
    if (m_mode == Mode::Converting) {
        convert(chunk, false);
        return;
    }
    m_head.append(chunk);
    decide(false);
}

void Utf8Transcoder::finish() {
    if (m_mode == Mode::Sniffing)
        decide(true);
    if (m_mode == Mode::Converting)
        convert({}, true);
}

void Utf8Transcoder::decide(bool final) {
    const std::string_view head(m_head);
    // Fewer than four bytes cannot show a UTF-16 pattern. At finish() the decision is made with
    // what there is.
    if (!final && head.size() < 4)
        return; // too little yet to tell
    std::size_t skip = 0;
    std::string from;
    std::string_view declarationEnd = "?>";
    // For example, "\xFF\xFE<\x00?\x00" is UTF-16LE, and its two-byte mark is skipped.
    // "<\x00?\x00" without a mark skips nothing.
    if (head.starts_with("\xFE\xFF") || head.starts_with(std::string_view("\x00<\x00?", 4))) {
        from = "UTF-16BE";
        skip = head.starts_with("\xFE\xFF") ? 2 : 0;
        declarationEnd = std::string_view("\x00?\x00>", 4);
    } else if (head.starts_with("\xFF\xFE") ||
               head.starts_with(std::string_view("<\x00?\x00", 4))) {
        from = "UTF-16LE";
        skip = head.starts_with("\xFF\xFE") ? 2 : 0;
        declarationEnd = std::string_view("?\x00>\x00", 4);
    }
    // A declaration is read whole before anything is passed on, so that it can be judged and,
    // once converted, rewritten in one piece.
    const std::size_t at = from.empty() && head.starts_with("\xEF\xBB\xBF") ? 3 : skip;
    const std::string_view rest = head.substr(std::min(at, head.size()));
    // In ASCII text, a head shorter than "<?xml" that could still grow into it counts as declared,
    // so sniffing waits for more bytes.
    const bool declared =
        from.empty() ? (rest.size() < 5 ? std::string_view("<?xml").starts_with(rest)
                                        : rest.starts_with("<?xml"))
                     : head.substr(at, 2) == (from == "UTF-16LE" ? std::string_view("<\x00", 2)
                                                                 : std::string_view("\x00<", 2));
    // The wait ends at sniffBytes, so a declaration whose "?>" has not come by then is judged as
    // incomplete.
    if (!final && declared && head.find(declarationEnd) == std::string_view::npos &&
        head.size() < sniffBytes)
        return;
    if (from.empty()) {
        const Declaration d = findDeclaration(head, at);
        if (d.valueEnd > d.valueBegin) {
            const std::string_view value = head.substr(d.valueBegin, d.valueEnd - d.valueBegin);
            const std::string name = upper(value);
            // A UTF-16 name found by an ASCII search means the bytes are not UTF-16.
            if (name.starts_with("UTF-16") || name.starts_with("UTF16"))
                throw SheetError("The workbook part " + m_part + " declares the encoding " +
                                 std::string(value) + " but is not written in it");
            if (name != "UTF-8" && name != "UTF8") {
                from = singleByteEncoding(value);
                if (from.empty())
                    throw SheetError(
                        "The workbook part " + m_part + " is written in the encoding " +
                        std::string(value) +
                        "; UTF-8, UTF-16, ISO-8859-1, US-ASCII and Windows-1252 are read");
            }
        }
    }
    std::string held = std::move(m_head);
    m_head.clear();
    // A UTF-8 mark is passed on with the text; only its search offset skipped it.
    if (from.empty()) {
        // Unchanged: the XML reader judges it as it is.
        m_mode = Mode::Passing;
        if (!held.empty())
            m_sink(held);
        return;
    }
    m_encoding = from;
    const iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw SheetError("The workbook part " + m_part + " is written in " + from +
                         ", which this system cannot convert");
    m_iconv = cd;
    m_mode = Mode::Converting;
    convert(std::string_view(held).substr(skip), final);
}

void Utf8Transcoder::convert(std::string_view bytes, bool final) {
    std::string input = std::move(m_pending);
    m_pending.clear();
    input.append(bytes);
    // Three output bytes per input byte bound UTF-8 for these encodings: a single byte becomes at
    // most three, and a two-byte UTF-16 unit at most three.
    std::string output(input.size() * 3 + 16, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const iconv_t cd = static_cast<iconv_t>(m_iconv);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
            continue;
        // EINVAL means the input ends inside a character. Any other failure means bytes that form
        // no character.
        if (errno == EINVAL) {
            if (final)
                throw SheetError(
                    "The workbook part " + m_part +
                    " is not well-formed XML: it ends inside a character of its encoding (" +
                    m_encoding + ")");
            m_pending.assign(in, inLeft); // the rest of the character comes with the next chunk
            break;
        }
        throw SheetError(
            "The workbook part " + m_part +
            " is not well-formed XML: it holds bytes that are no characters of its encoding (" +
            m_encoding + ")");
    }
    output.resize(output.size() - outLeft);
    if (!m_declarationDone) {
        m_declarationDone = true;
        // The text is UTF-8 now: so its declaration must say.
        const std::size_t at = std::string_view(output).starts_with("\xEF\xBB\xBF") ? 3 : 0;
        const Declaration d = findDeclaration(output, at);
        if (d.valueEnd > d.valueBegin)
            output.replace(d.valueBegin, d.valueEnd - d.valueBegin, "UTF-8");
    }
    if (!output.empty())
        m_sink(output);
}

std::string Utf8Transcoder::toUtf8(const std::string& part, const std::string& content) {
    std::string out;
    // The sink appends each converted or passed chunk to out, which lives until the return.
    Utf8Transcoder transcoder(part, [&](std::string_view chunk) { out.append(chunk); });
    transcoder.feed(content);
    transcoder.finish();
    return out;
}

} // namespace sheet
