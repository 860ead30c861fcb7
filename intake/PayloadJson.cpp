/*
 * Writes a text as a quoted JSON string in one of two ways. A first scan looks for a character
 * that needs an escape, and a text with none is copied in a single resize and copy. Otherwise the
 * runs between escaped characters are appended whole, and each escaped character is replaced as it
 * comes.
 */
#include "intake/PayloadJson.h"

namespace intake {

void appendJsonString(std::string& out, std::string_view text) {
    // Most texts need no escape: they go in with their quotes in one step.
    std::size_t first = 0;
    // `first` stops at the first control character, quote or backslash, and equals text.size()
    // when the text has none.
    while (first < text.size()) {
        const auto c = static_cast<unsigned char>(text[first]);
        if (c < 0x20 || c == '"' || c == '\\')
            break;
        ++first;
    }
    if (first == text.size()) {
        const std::size_t at = out.size();
        // Grows `out` by the text plus its two quotes, then writes into the new space in place.
        out.resize(at + text.size() + 2);
        char* p = out.data() + at;
        *p = '"';
        text.copy(p + 1, text.size());
        p[text.size() + 1] = '"';
        return;
    }
    static const char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0; // start of the run of characters written as they are
    for (std::size_t i = first; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // Flushes the unescaped run before this character. `plain` starts at 0, not at `first`, so
        // the scanned prefix goes out with the first run.
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    // The run after the last escaped character; it is empty when the text ends with one.
    out.append(text.substr(plain));
    out += '"';
}

} // namespace intake
