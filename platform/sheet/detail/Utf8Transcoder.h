#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sheet {

// Turns a part into UTF-8 as it streams, before its XML is read: the package format allows UTF-8
// and UTF-16, and some writers declare a single-byte encoding. The encoding is told by the
// byte-order mark, or by the first characters, or by the XML declaration (UTF-16 LE or BE,
// ISO-8859-1, US-ASCII, Windows-1252); the declaration is then rewritten to say UTF-8. A UTF-8
// part passes through untouched, chunk for chunk. Anything else is refused, naming the part.
class Utf8Transcoder {
public:
    using Sink = std::function<void(std::string_view)>;

    Utf8Transcoder(std::string part, Sink sink);
    ~Utf8Transcoder();
    Utf8Transcoder(const Utf8Transcoder&) = delete;
    Utf8Transcoder& operator=(const Utf8Transcoder&) = delete;

    void feed(std::string_view chunk);
    // Passes on what is held; fails when the part ends inside a character.
    void finish();

    // A whole part held in memory, as UTF-8.
    static std::string toUtf8(const std::string& part, const std::string& content);

private:
    void decide(bool final);
    void convert(std::string_view bytes, bool final);

    std::string m_part;
    Sink m_sink;
    enum class Mode { Sniffing, Passing, Converting } m_mode = Mode::Sniffing;
    std::string m_head;     // held while the encoding is not yet known
    std::string m_encoding; // the source's, when converting
    std::string m_pending;  // an incomplete character at the end of the last chunk
    void* m_iconv = nullptr;
    bool m_declarationDone = false;
};

} // namespace sheet
