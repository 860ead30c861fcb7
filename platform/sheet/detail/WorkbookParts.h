#pragma once

#include "detail/NumberFormat.h"
#include "sheet/StringTable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

class XmlScanner;
class Utf8Transcoder;

struct SheetEntry {
    std::string name;
    std::string relationshipId;
};

// What the workbook part says: its sheets in order, which one was active when it was saved
// (the first when none is named), and its date system.
struct WorkbookInfo {
    std::vector<SheetEntry> sheets;
    std::size_t activeTab = 0;
    bool date1904 = false;
};
WorkbookInfo parseWorkbook(const std::string& part, std::string_view xml);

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

// The number kind of each cell format (cellXfs), by index.
std::vector<NumberKind> parseCellFormats(const std::string& part, std::string_view xml);

// Decodes the _xHHHH_ escapes that the format uses for characters XML cannot carry.
std::string decodeEscapes(std::string_view text);

} // namespace sheet
