/*
 * Streams the shared-string table of a workbook into a StringTable. SharedStringsReader chains
 * three stages in its constructor: bytes fed to it go through Utf8Transcoder, its output is parsed
 * by XmlScanner, and the events reach Handler, which gathers the text of each si item. finish()
 * flushes the stages in that order, then moves the table out. parseSharedStrings runs the whole
 * sequence for a part held in memory.
 */
#include "detail/SharedStrings.h"

#include "detail/AttributeValues.h"
#include "detail/CellText.h"
#include "detail/Limits.h"
#include "detail/Utf8Transcoder.h"
#include "detail/XmlScanner.h"
#include "sheet/SheetError.h"

#include <algorithm>

namespace sheet {

class SharedStringsReader::Handler : public XmlHandler {
public:
    Handler(const std::string& part, std::size_t partBytes)
        : m_part(part)
        , m_partBytes(partBytes) {}
    void start(std::string_view name, const XmlAttributes& a) override {
        if (name == "sst") {
            // Room for the count the table gives, as far as the part can hold that many (an item
            // takes at least "<si/>").
            const long count = toNumber(a.get("uniqueCount"), toNumber(a.get("count"), 0));
            // The text is never longer than the part (the table grows if the size was not known).
            if (count > 0)
                strings.reserve(m_partBytes, std::min({static_cast<std::size_t>(count),
                                                       Limits::maxSharedStrings, m_partBytes / 5}));
        } else if (name == "si") {
            // The previous item's text is cleared here, so an item with several runs joins the
            // text of all of them into one string.
            m_current.clear();
            m_inItem = true;
        } else if (name == "rPh") {
            // A counter rather than a flag: any t inside a phonetic rPh run is left out of the
            // string, however deeply rPh nests.
            ++m_phonetic;
        } else if (name == "t" && m_inItem && m_phonetic == 0) {
            m_inText = true;
        }
    }
    void end(std::string_view name) override {
        if (name == "t") {
            m_inText = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "si") {
            // Checked as each item closes, so the table never passes the limit even when sst
            // declared a smaller count.
            if (strings.size() >= Limits::maxSharedStrings)
                throw SheetError("The workbook part " + m_part + " holds more than " +
                                     std::to_string(Limits::maxSharedStrings) + " shared strings",
                                 SheetProblem::TooLarge);
            // Only text containing "_x" can hold an escape, so the common case is added without a
            // decoding pass.
            if (m_current.find("_x") == std::string::npos)
                strings.add(m_current);
            else
                strings.add(decodeEscapes(m_current));
            m_inItem = false;
        }
    }
    void text(std::string_view t) override {
        if (!m_inText)
            return;
        m_current.append(t);
        // Bytes, not characters: a generous cap that a legal cell never reaches.
        if (m_current.size() > 4 * Limits::maxCellChars)
            throw SheetError("A shared string in " + m_part + " is longer than a cell can hold",
                             SheetProblem::TooLarge);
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

// The scanner refers to *m_handler, and the transcoder's callback refers to m_scanner, so all
// three live and die together in this reader. expectedBytes is used only to size the table's
// reservation.
SharedStringsReader::SharedStringsReader(const std::string& part, std::size_t expectedBytes)
    : m_handler(std::make_unique<Handler>(part, expectedBytes))
    , m_scanner(std::make_unique<XmlScanner>(part, *m_handler))
    , m_transcoder(std::make_unique<Utf8Transcoder>(
          part, [this](std::string_view chunk) { m_scanner->feed(chunk); })) {}

SharedStringsReader::~SharedStringsReader() = default;

void SharedStringsReader::feed(std::string_view chunk) {
    m_transcoder->feed(chunk);
}

StringTable SharedStringsReader::finish() {
    // The transcoder is finished first so that bytes it still buffers reach the scanner before the
    // scanner finishes. The table is moved out, so it can be taken only once.
    m_transcoder->finish();
    m_scanner->finish();
    return std::move(m_handler->strings);
}

StringTable parseSharedStrings(const std::string& part, std::string_view xml) {
    // The whole text is one chunk, and its size is the expected size.
    SharedStringsReader reader(part, xml.size());
    reader.feed(xml);
    return reader.finish();
}

} // namespace sheet
