// libFuzzer target comparing the reader's own XML scanner with expat: whatever expat reads, the
// scanner reads to the same events, in any chunking; whatever expat refuses, the scanner refuses.
// The first byte of the input chooses the chunk size. One difference is allowed: expat knows
// fewer non-ASCII name characters (those of an older Unicode) than the scanner.
#include "../sheet/XmlEvents.h"

#include "detail/XmlReader.h"
#include "detail/XmlScanner.h"
#include "sheet/SheetError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] == 0 ? size : data[0];
    const std::string_view xml(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string expected, scanned;
    const bool expatRead = readInChunks<sheet::XmlReader>(xml, xml.size() + 1, expected);
    bool nonAsciiName = false;
    const bool scannerRead =
        readInChunks<sheet::XmlScanner>(xml, chunk, scanned, [&](const sheet::XmlScanner& s) {
            nonAsciiName = s.sawNonAsciiName();
        });
    if (scannerRead && !expatRead && nonAsciiName)
        return 0;
    // Encodings other than UTF-8 are refused by design; expat would read some of them.
    if (!scannerRead && scanned.find("only UTF-8 is read") != std::string::npos)
        return 0;
    if (expatRead != scannerRead || (expatRead && expected != scanned)) {
        std::fprintf(stderr, "expat %s:\n%s\nscanner %s:\n%s\n", expatRead ? "read" : "refused",
                     expected.c_str(), scannerRead ? "read" : "refused", scanned.c_str());
        std::abort();
    }
    return 0;
}
