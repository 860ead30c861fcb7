#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sheet {

struct XmlAttribute {
    std::string_view name;  // as written, with any prefix
    std::string_view local; // without it
    std::string_view value;
};

// The attributes of one element, in document order, valid while its start() runs. A plain list
// rather than an interface: it is asked for every cell of a sheet.
class XmlAttributes {
public:
    explicit XmlAttributes(std::span<const XmlAttribute> attributes)
        : m_attributes(attributes) {}

    // The value of the attribute with this local name (any namespace prefix); nothing when absent.
    std::optional<std::string_view> get(std::string_view localName) const {
        for (const XmlAttribute& a : m_attributes) {
            // Names are short: compared byte by byte rather than by a call to memcmp.
            if (a.local.size() != localName.size())
                continue;
            std::size_t i = 0;
            while (i < localName.size() && a.local[i] == localName[i])
                ++i;
            if (i == localName.size())
                return a.value;
        }
        return std::nullopt;
    }

    auto begin() const { return m_attributes.begin(); }
    auto end() const { return m_attributes.end(); }

private:
    std::span<const XmlAttribute> m_attributes;
};

// "x:name" -> "name": names are matched by their local part, whatever prefix a writer chose.
std::string_view localName(std::string_view qualifiedName);

// Receives a part's elements by local name (namespace prefixes do not matter) and its text.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const XmlAttributes& attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(std::string_view) {}
};

// A streaming parse of one part with expat. A document type declaration is refused (the package
// format has none, and it is the door to entity expansion); a parse error or a part that ends
// too soon fails with the part's name, line and expat's message. Errors thrown by the handler
// stop the parse and pass through.
class XmlReader {
public:
    XmlReader(std::string partName, XmlHandler& handler);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    void feed(std::string_view chunk);
    void finish();

    // Parses a whole part held in memory.
    static void parse(const std::string& partName, std::string_view content, XmlHandler& handler);

private:
    struct State;
    State* m_state;
};

} // namespace sheet
