#pragma once

#include "sheet/StringTable.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace sheet {

class XmlScanner;
class Utf8Transcoder;

// The shared-string table: plain and rich-text items (phonetic runs left out), _xHHHH_ escapes
// decoded. Fails beyond Limits::maxSharedStrings items or a string longer than a cell may hold.
// Read as the part streams in: feed() each chunk, then finish(). The part's expected size, where
// known, only sizes the table's storage.
class SharedStringsReader {
public:
    SharedStringsReader(const std::string& part, std::size_t expectedBytes);
    ~SharedStringsReader();
    SharedStringsReader(const SharedStringsReader&) = delete;
    SharedStringsReader& operator=(const SharedStringsReader&) = delete;

    void feed(std::string_view chunk);
    StringTable finish();

private:
    class Handler;
    std::unique_ptr<Handler> m_handler;
    std::unique_ptr<XmlScanner> m_scanner;
    std::unique_ptr<Utf8Transcoder> m_transcoder;
};
// The same for a part held whole.
StringTable parseSharedStrings(const std::string& part, std::string_view xml);

} // namespace sheet
