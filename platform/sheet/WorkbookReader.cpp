#include "sheet/WorkbookReader.h"

#include "detail/ChunkQueue.h"
#include "detail/Limits.h"
#include "detail/Relationships.h"
#include "detail/SharedStrings.h"
#include "detail/SheetBuilder.h"
#include "detail/SheetPart.h"
#include "detail/SheetXmlHandler.h"
#include "detail/Styles.h"
#include "detail/Utf8Transcoder.h"
#include "detail/WorkbookPart.h"
#include "detail/XmlScanner.h"
#include "detail/ZipPackage.h"
#include "sheet/SheetError.h"

#include <functional>
#include <future>

namespace sheet {

namespace {

// Scans a sheet part into records for `sink`; `feed` hands the part's bytes, in chunks, to the
// sink it is given. The records before an error of the XML are handed on before the error, so
// that a fault of an earlier cell is still told first.
void scanSheet(const std::string& part, const std::function<void(const ChunkSink&)>& feed,
               const ChunkSink& sink) {
    SheetXmlHandler records(sink);
    XmlScanner scanner(part, records);
    try {
        Utf8Transcoder transcoder(part, [&](std::string_view chunk) { scanner.feed(chunk); });
        feed([&](std::string_view chunk) { transcoder.feed(chunk); });
        transcoder.finish();
        scanner.finish();
    } catch (...) {
        records.flush();
        throw;
    }
    records.flush();
}

// Whether ASCII text equals a lower-case one, letter case aside.
bool foldsTo(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

std::vector<Relationship> relationshipsOf(const ZipPackage& package, const std::string& part) {
    const std::string rels = relationshipsPartOf(part);
    if (!package.contains(rels))
        return {};
    return parseRelationships(rels, package.readAll(rels, Limits::maxSmallPartBytes), part);
}

std::string requirePart(const ZipPackage& package, const Relationship* r, const std::string& what) {
    if (r && !r->unresolved.empty())
        throw SheetError(r->unresolved);
    if (!r || r->external || !package.contains(r->target))
        throw SheetError("The workbook has no " + what +
                         " part; it is not an .xlsx workbook this program reads");
    return r->target;
}

} // namespace

namespace {

Sheet readPackage(const ZipPackage& package, const RegionalFormat& format, CellValues values) {
    if (!package.contains("_rels/.rels"))
        throw SheetError(unsupportedFormat, SheetProblem::Unsupported);
    const auto root = relationshipsOf(package, "");
    const std::string workbookPart =
        requirePart(package, findByKind(root, "officeDocument"), "workbook");
    if (workbookPart.size() > 4 && foldsTo(workbookPart.substr(workbookPart.size() - 4), ".bin"))
        throw SheetError("The file is a binary Excel workbook (.xlsb), not an .xlsx workbook; save "
                         "it as .xlsx and try again",
                         SheetProblem::BinaryXlsb);
    const WorkbookInfo workbook =
        parseWorkbook(workbookPart, package.readAll(workbookPart, Limits::maxSmallPartBytes));
    const auto parts = relationshipsOf(package, workbookPart);
    // The parts read besides the sheet: a relationship to them that names no part refuses the file.
    for (const char* kind : {"sharedStrings", "styles"}) {
        if (const Relationship* r = findByKind(parts, kind); r && !r->unresolved.empty())
            throw SheetError(r->unresolved);
    }

    // The shared strings are read on a thread of their own while the sheet is read; the sheet's
    // cells take their strings at the end. An error of the shared strings is told before any
    // that follows, as if read one after another.
    std::future<StringTable> shared;
    if (const Relationship* r = findByKind(parts, "sharedStrings");
        r && !r->external && package.contains(r->target)) {
#ifdef WTALVERA_SHEET_ONE_THREAD
        constexpr auto launch = std::launch::deferred;
#else
        constexpr auto launch = std::launch::async;
#endif
        shared = std::async(launch, [own = package.reopen(), part = r->target] {
            // Streamed: the part itself is never held whole.
            SharedStringsReader reader(part, static_cast<std::size_t>(own->expectedSize(part)));
            own->read(part, Limits::maxPartBytes,
                      [&](std::string_view chunk) { reader.feed(chunk); });
            return reader.finish();
        });
    }
    Sheet sheet;
    std::string sheetPart;
    try {
        std::vector<NumberKind> kinds;
        if (const Relationship* r = findByKind(parts, "styles");
            r && !r->external && package.contains(r->target))
            kinds =
                parseCellFormats(r->target, package.readAll(r->target, Limits::maxSmallPartBytes));
        const SheetEntry& active = workbook.sheets[workbook.activeTab];
        sheetPart = requirePart(package, findById(parts, active.relationshipId),
                                "sheet \"" + active.name + "\"");
        sheet.name = active.name;
        sheet.formulasRecalculatedOnLoad = workbook.fullCalcOnLoad;
        // No row takes fewer bytes than "<row/>".
        sheet.reserveRows(static_cast<std::size_t>(package.expectedSize(sheetPart) / 6));
        // Three stages on their own threads: inflating, scanning the XML into records, and (on
        // this one) building the cells from them.
        SheetBuilder builder(sheetPart, kinds, workbook.date1904, format, sheet, values);
        constexpr std::size_t batchesAhead = 16;
        pipeline(
            batchesAhead,
            [&](const ChunkSink& records) {
                scanSheet(
                    sheetPart,
                    [&](const ChunkSink& into) {
                        package.readAhead(sheetPart, Limits::maxPartBytes, into);
                    },
                    records);
            },
            [&](std::string_view batch) { builder.consume(batch); });
    } catch (...) {
        if (shared.valid())
            shared.get(); // its error first, if it has one
        throw;
    }
    sheet.resolveSharedStrings(shared.valid() ? shared.get() : StringTable(), sheetPart);
    return sheet;
}

} // namespace

Sheet readActiveSheet(const std::filesystem::path& path, const RegionalFormat& format,
                      CellValues values) {
    return readPackage(ZipPackage(path), format, values);
}

Sheet readActiveSheetFromBytes(std::string_view bytes, const RegionalFormat& format,
                               CellValues values) {
    return readPackage(ZipPackage(ZipPackage::InMemory{}, bytes), format, values);
}

Sheet readSheetPart(const std::string& part, std::string_view xml, StringTable sharedStrings,
                    const std::vector<NumberKind>& cellFormats, bool date1904,
                    const RegionalFormat& format) {
    Sheet sheet;
    SheetBuilder builder(part, cellFormats, date1904, format, sheet);
    scanSheet(
        part, [&](const ChunkSink& into) { into(xml); },
        [&](std::string_view batch) { builder.consume(batch); });
    sheet.resolveSharedStrings(std::move(sharedStrings), part);
    return sheet;
}

} // namespace sheet
