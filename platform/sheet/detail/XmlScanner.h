#pragma once

#include "detail/XmlReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

// A streaming XML parser for the large parts (the sheet, the shared strings), several times
// faster than expat because it builds nothing it is not asked for. It reads the XML these parts
// really contain -- UTF-8, namespace prefixes, character references and the predefined
// entities, CDATA sections, comments, processing instructions -- and checks what makes a
// document well-formed: matching tags, one root, valid characters and UTF-8, quoted and unique
// attributes. Line ends become "\n" and attribute whitespace becomes spaces, as in any XML
// parser. A document type declaration is refused; other encodings than UTF-8 are refused by
// name. It hands the same events as XmlReader to the same handlers; errors thrown by a handler
// pass through.
class XmlScanner {
public:
    XmlScanner(std::string partName, XmlHandler& handler);

    void feed(std::string_view chunk);
    void finish();

    // Whether a name so far held a non-ASCII character. Which of those XML allows changed with
    // its editions; this scanner takes the latest.
    bool sawNonAsciiName() const { return m_nonAsciiName; }

    // A tag or a character reference longer than this is refused: no workbook writes one, and
    // holding it while the rest of it arrives would cost unbounded memory.
    static constexpr std::size_t maxTagBytes = 1 << 20;

private:
    enum class Mode { Prolog, Content, Epilog, Comment, CData };
    // A value that had to be rewritten (a reference, a line end) is in m_values, placed once the
    // tag is read, since m_values may move meanwhile.
    struct Rewritten {
        std::size_t attribute;
        std::size_t begin;
        std::size_t length;
    };

    std::size_t scan(std::string_view data, bool final);
    std::size_t markup(std::string_view data, std::size_t at, bool final);
    std::size_t startTag(std::string_view data, std::size_t at);
    std::size_t endTag(std::string_view data, std::size_t at);
    std::size_t closeElement(std::string_view local, std::size_t next);
    std::size_t instruction(std::string_view data, std::size_t at);
    std::size_t streamed(std::string_view data, std::size_t at, bool final);
    std::size_t text(std::string_view data, std::size_t at, bool final);

    void emitText(std::string_view raw, std::size_t at, bool cdata);
    void rewriteValue(std::string_view raw, std::size_t at);
    std::size_t reference(std::string_view raw, std::size_t i, std::size_t at,
                          std::string& out) const;
    std::size_t character(std::string_view raw, std::size_t i, std::size_t at) const;
    void checkChars(std::string_view raw, std::size_t at) const;
    void checkName(std::string_view name, std::size_t at);
    void declaration(std::string_view body, std::size_t at);
    void consumed(std::string_view data, std::size_t count);
    [[noreturn]] void fail(const std::string& what, std::size_t at) const;

    std::string m_part;
    XmlHandler& m_handler;
    Mode m_mode = Mode::Prolog;
    Mode m_resume = Mode::Prolog; // where a comment returns to
    bool m_started = false;       // past the byte order mark and the declaration's place
    bool m_declarationAllowed = false;
    bool m_nonAsciiName = false;
    std::string m_pending;      // an unfinished token, kept until the rest of it arrives
    std::uint64_t m_line = 1;   // of the first byte not yet consumed
    std::string_view m_current; // the data being scanned, for error positions
    std::string m_open;         // names of the open elements, one after another
    struct OpenElement {
        std::size_t begin; // of its name in m_open
        std::size_t local; // where the local part begins, within the name
    };
    std::vector<OpenElement> m_openStarts;
    std::vector<XmlAttribute> m_attributes;
    std::vector<Rewritten> m_rewritten;
    std::string m_values;
    std::string m_text;
};

} // namespace sheet
