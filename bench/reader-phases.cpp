// reader-phases FILE: where the reader's time goes for one workbook, each phase the best of five
// runs in this process: inflating the sheet part alone, scanning it with a handler that does
// nothing, reading the shared strings, the whole read to cell texts, and the payload built from
// the sheet. The workbook is one that make-workbook wrote (its parts at their usual names).
#include "detail/SharedStrings.h"
#include "detail/XmlScanner.h"
#include "detail/ZipPackage.h"
#include "intake/WorkbookIntake.h"
#include "sheet/RegionalFormat.h"
#include "sheet/WorkbookReader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

double bestOfFive(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    }
    return best;
}

struct Nothing : sheet::XmlHandler {
    void start(std::string_view, const sheet::XmlAttributes&) override { ++events; }
    void end(std::string_view) override {}
    std::size_t events = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: reader-phases FILE SHEET-PART\n");
        return 2;
    }
    const std::string file = argv[1];
    const std::string part = argv[2];
    const sheet::RegionalFormat format = sheet::RegionalFormat::fromEnvironment();
    std::size_t bytes = 0;
    const double inflate = bestOfFive([&] {
        bytes = 0;
        sheet::ZipPackage(file).read(part, 1ull << 31,
                                     [&](std::string_view chunk) { bytes += chunk.size(); });
    });
    Nothing nothing;
    const double scan = bestOfFive([&] {
        sheet::XmlScanner scanner(part, nothing);
        sheet::ZipPackage(file).read(part, 1ull << 31,
                                     [&](std::string_view chunk) { scanner.feed(chunk); });
        scanner.finish();
    });
    const double strings = bestOfFive([&] {
        const sheet::ZipPackage package(file);
        sheet::parseSharedStrings("xl/sharedStrings.xml",
                                  package.readAll("xl/sharedStrings.xml", 1ull << 31));
    });
    const double read = bestOfFive([&] { sheet::readActiveSheet(file, format); });
    const sheet::Sheet s = sheet::readActiveSheet(file, format);
    std::size_t payloadBytes = 0;
    const double payload =
        bestOfFive([&] { payloadBytes = intake::buildPayload(s, "file.xlsx").size(); });
    std::printf("%s: sheet part %zu bytes, %zu rows, payload %zu bytes\n", file.c_str(), bytes,
                s.rows().size(), payloadBytes);
    std::printf("sheet part: inflate %.1f ms, inflate+scan %.1f ms; shared strings %.1f ms; whole "
                "read %.1f ms; payload %.1f ms\n",
                inflate, scan, strings, read, payload);
    return 0;
}
