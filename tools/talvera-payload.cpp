// talvera-payload FILE: prints the JSON payload that wTalvera's intake would send to the server
// for FILE, or the message the intake would show, exactly as its message box shows it.
#include "core/MessageText.h"
#include "intake/WorkbookFile.h"
#include "intake/WorkbookIntake.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

const char* const usage =
    "usage: talvera-payload FILE\n"
    "\n"
    "Prints on standard output the JSON array that wTalvera would send to the server for the\n"
    "workbook FILE (an .xlsx file whose active sheet has the ten-column receipt header in row 1),\n"
    "with cell texts in the regional formats of the current locale (LC_TIME, LC_NUMERIC), and\n"
    "exits 0. When wTalvera would refuse the file, prints its message on standard error, as its\n"
    "message box shows it, and exits 1.\n";

int refuse(const QString& message) {
    std::fprintf(stderr, "%s\n", core::displayText(message).toUtf8().constData());
    return 1;
}

// In pieces: a payload of hundreds of megabytes is never held whole. Nothing is written for a
// refused workbook.
void printPayload(const sheet::Sheet& sheet, const std::string& fileName) {
    intake::writePayload(sheet, fileName, std::size_t{1} << 20, [](std::string_view piece) {
        std::fwrite(piece.data(), 1, piece.size(), stdout);
    });
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::filesystem::path file(argv[1]);
    sheet::Sheet sheet;
    try {
        sheet = intake::openWorkbook(file);
    } catch (const std::exception& e) {
        return refuse(core::innermostMessage(e));
    }
    try {
        intake::checkHeader(sheet);
        printPayload(sheet, QFile::decodeName(file.filename().c_str()).toStdString());
    } catch (const std::exception& e) {
        return refuse(intake::refusalMessage(core::innermostMessage(e)));
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "talvera-payload: the payload could not be written: %s\n",
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
