// problem-rows FILE EVERY: times what the user waits for after choosing where to save the problem
// rows of FILE: the source read as the intake reads it (standing for the sheet it sent), then the
// save itself (the source read again twice, the rows written), with every EVERY-th row noted.
#include "import/ProblemRowsFile.h"
#include "intake/WorkbookFile.h"
#include "sheet/RegionalFormat.h"
#include "sheet/WorkbookReader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: problem-rows FILE EVERY\n");
        return 2;
    }
    const std::filesystem::path source = argv[1];
    const long every = std::atol(argv[2]);
    const sheet::Sheet sent =
        sheet::readActiveSheet(source, sheet::RegionalFormat::fromEnvironment());
    std::map<std::uint32_t, QString> rows;
    for (std::uint32_t r = 2; r <= sent.lastRowNumber(); r += static_cast<std::uint32_t>(every))
        rows[r] = QStringLiteral("Factura \"F9\" nu exista in ZUV.");
    const std::filesystem::path target = receipts::problemRowsPath(source);
    const auto start = std::chrono::steady_clock::now();
    receipts::saveProblemRows(source, sent, rows, target);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("rows=%u saved=%zu save %.2f s file=%juB\n", sent.lastRowNumber() - 1, rows.size(),
                seconds, static_cast<std::uintmax_t>(std::filesystem::file_size(target)));
    std::filesystem::remove(target);
    return 0;
}
