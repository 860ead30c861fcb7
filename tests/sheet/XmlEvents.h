#pragma once

#include "detail/XmlReader.h"
#include "sheet/SheetError.h"

#include <functional>
#include <string>

// Records a parse as one line per event, adjacent text joined, so that two parsers' readings of
// the same document can be compared as strings.
class XmlEvents : public sheet::XmlHandler {
public:
    void start(std::string_view name, const sheet::XmlAttributes& attributes) override {
        flush();
        log += "<" + std::string(name);
        for (const sheet::XmlAttribute& a : attributes)
            log += " " + std::string(a.name) + "=[" + std::string(a.value) + "]";
        log += ">\n";
    }
    void end(std::string_view name) override {
        flush();
        log += "</" + std::string(name) + ">\n";
    }
    void text(std::string_view t) override { m_text.append(t); }

    std::string finished() {
        flush();
        return log;
    }

    std::string log;

private:
    void flush() {
        if (!m_text.empty())
            log += "text[" + m_text + "]\n";
        m_text.clear();
    }
    std::string m_text;
};

// Parses `xml` fed in pieces of `chunk` bytes: true with the events, or false with the error.
// `after` sees the parser once it has read the whole document.
template <typename Parser>
bool readInChunks(std::string_view xml, std::size_t chunk, std::string& result,
                  const std::function<void(const Parser&)>& after = {}) {
    XmlEvents events;
    try {
        Parser parser("part.xml", events);
        for (std::size_t at = 0; at < xml.size(); at += chunk)
            parser.feed(xml.substr(at, chunk));
        parser.finish();
        result = events.finished();
        if (after)
            after(parser);
        return true;
    } catch (const sheet::SheetError& e) {
        result = e.what();
        return false;
    }
}
