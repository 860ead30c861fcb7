#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sheet {

// The attributes of one element, valid while its start() runs.
class XmlAttributes {
public:
    virtual ~XmlAttributes() = default;
    // The value of the attribute with this local name (any namespace prefix); nothing when absent.
    virtual std::optional<std::string_view> get(std::string_view localName) const = 0;
    // Every attribute in document order, with its qualified name.
    virtual void visit(const std::function<void(std::string_view name, std::string_view value)>& each) const = 0;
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
