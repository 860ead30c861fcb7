/*
 * Saves the workbook rows that an intake found problems with into a new workbook, each row with
 * its note in an extra column. problemRows and unplacedProblems split the report's problem rows
 * into those tied to a workbook row and those that are not. ProblemRowsOffer bundles both lists
 * with whether the rows were kept, and words the closing message. saveProblemRows refuses to write
 * over the source, then rereads the source and checks that the chosen rows still match the sheet
 * that was sent. It then rereads the source with typed values and writes to a ".partial" file,
 * which is renamed onto the target.
 */
#include "import/ProblemRowsFile.h"

#include "core/AppError.h"
#include "intake/WorkbookFile.h"
#include "intake/WorkbookLayout.h"
#include "sheet/RegionalFormat.h"
#include "sheet/SheetError.h"
#include "sheet/TypedValue.h"
#include "sheet/WorkbookReader.h"
#include "sheetwriter/WorkbookWriter.h"

#include <QLocale>

#include <system_error>

namespace receipts {

namespace {

const char* const problemHeader = "Problema";

// A missing row or cell reads as empty text, so a row absent from both sheets compares as equal.
QString text(const sheet::Row* row, std::uint32_t column) {
    const sheet::Cell* cell = row ? row->find(column) : nullptr;
    if (!cell)
        return {};
    const std::string_view t = cell->text();
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

QString shown(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

// The rows to save hold, cell for cell, what the intake read from them.
void requireUnchanged(const sheet::Sheet& now, const sheet::Sheet& sent,
                      const std::map<std::uint32_t, QString>& rows,
                      const std::filesystem::path& source) {
    // Only the rows being saved are compared, and only in the layout's columns. A change anywhere
    // else in the file passes this check.
    for (const auto& [number, note] : rows) {
        const sheet::Row* a = now.findRow(number);
        const sheet::Row* b = sent.findRow(number);
        for (const intake::LayoutColumn& column : intake::workbookLayout) {
            if (text(a, column.column) != text(b, column.column))
                throw core::AppError(
                    QStringLiteral("Fisierul %1 s-a schimbat de cand a fost citit (randul %2 nu "
                                   "mai este cel trimis); nu a fost salvat nimic. Verificati "
                                   "fisierul din nou, apoi salvati randurile cu probleme.")
                        .arg(shown(source))
                        .arg(number));
        }
    }
}

// Row 1 holds the layout's headers, with "Problema" in the column one past the layout's count.
// Problem rows follow in ascending workbook-row order, so workbook rows 5, 9 and 12 land on output
// rows 2, 3 and 4.
void write(const sheet::Sheet& typed, const std::map<std::uint32_t, QString>& rows,
           const std::filesystem::path& path) {
    sheetwriter::WorkbookWriter out(path, "Probleme");
    std::uint32_t at = 1;
    for (const intake::LayoutColumn& column : intake::workbookLayout) {
        out.writeText(at, column.column, column.header);
        out.setColumnWidth(column.column, 14);
    }
    const std::uint32_t problemColumn = intake::workbookLayout.size() + 1;
    out.writeText(at, problemColumn, problemHeader);
    out.setColumnWidth(problemColumn, 90);
    for (const auto& [number, note] : rows) {
        ++at;
        const sheet::Row* row = typed.findRow(number);
        for (const intake::LayoutColumn& column : intake::workbookLayout) {
            const sheet::Cell* cell = row ? row->find(column.column) : nullptr;
            // Cells that are empty in the source are left unwritten.
            if (cell)
                out.write(at, column.column, sheet::typedValue(cell->text()));
        }
        out.writeText(at, problemColumn, note.toStdString());
    }
    out.close();
}

} // namespace

// For example, "iunie.xlsx" becomes "iunie-probleme.xlsx" in the same folder. The extension is
// always replaced, so "iunie.xls" also gives "iunie-probleme.xlsx".
std::filesystem::path problemRowsPath(const std::filesystem::path& source) {
    std::filesystem::path target = source;
    target.replace_filename(source.stem().native() +
                            std::filesystem::path("-probleme.xlsx").native());
    return target;
}

// Rows with sheetRow 0 are left to unplacedProblems. Several recorded rows from the same workbook
// row have their problems joined with a space, so "A." and "B." become "A. B.". The map keeps the
// rows in ascending workbook order.
std::map<std::uint32_t, QString> problemRows(const IntakeReport& report) {
    std::map<std::uint32_t, QString> rows;
    for (const RecordedRow& row : report.recorded) {
        if (row.problem.isEmpty() || row.sheetRow == 0)
            continue;
        QString& note = rows[row.sheetRow];
        note = note.isEmpty() ? row.problem : note + QLatin1Char(' ') + row.problem;
    }
    return rows;
}

// Each problem row that is tied to no workbook row is named by its number and date, with "(fara
// data)" when the row has no valid date.
QStringList unplacedProblems(const IntakeReport& report) {
    QStringList named;
    for (const RecordedRow& row : report.recorded) {
        if (row.problem.isEmpty() || row.sheetRow != 0)
            continue;
        const QString date = row.date.isValid()
                                 ? QLocale::system().toString(row.date, QLocale::ShortFormat)
                                 : QStringLiteral("(fara data)");
        named << QStringLiteral("incasarea %1 din %2: %3").arg(row.nr, date, row.problem);
    }
    return named;
}

ProblemRowsOffer ProblemRowsOffer::of(const IntakeReport& report, bool recorded) {
    return {problemRows(report), unplacedProblems(report), recorded};
}

// The count sentence is built first because it is used twice: as the whole message when no row
// could be placed, and as a trailing line otherwise.
QString ProblemRowsOffer::savedMessage(const QString& file) const {
    // Rows the server changed beyond recognition are named, never guessed at in the workbook.
    const QString unplacedSaid =
        QStringLiteral("%1 randuri cu probleme nu au putut fi legate de un rand din fisier si nu "
                       "sunt in fisierul salvat; sunt in detalii.")
            .arg(unplaced.size());
    if (rows.empty())
        return QStringLiteral("Nu a fost salvat nimic: ") + unplacedSaid;
    QString said = QStringLiteral("Au fost salvate %1 randuri cu probleme in fisierul %2, fiecare "
                                  "cu problema ei in coloana \"Problema\". Corectati-le acolo, "
                                  "apoi verificati si preluati fisierul.")
                       .arg(rows.size())
                       .arg(file);
    if (recorded)
        said += QStringLiteral("\nRandurile sunt deja inregistrate in lista, cu problema lor: "
                               "stergeti-le din lista inainte de a prelua fisierul corectat, "
                               "altfel vor fi notate ca existente deja in log.");
    if (!unplaced.isEmpty())
        said += QLatin1Char('\n') + unplacedSaid;
    return said;
}

void refuseOverwritingSource(const std::filesystem::path& source,
                             const std::filesystem::path& target) {
    std::error_code notThere; // a target that does not exist yet is not the source
    // equivalent compares file identity, so it also catches a target that reaches the source
    // through another path or a link.
    if (std::filesystem::equivalent(source, target, notThere))
        throw core::AppError(QStringLiteral("Randurile cu probleme nu pot fi salvate peste "
                                            "fisierul din care au fost citite; alegeti alt nume."));
}

// `sent` must be the sheet the intake read, and `rows` must come from problemRows of its report.
// The check reads the source in its default form, and the output is written from a second, typed
// reading.
void saveProblemRows(const std::filesystem::path& source, const sheet::Sheet& sent,
                     const std::map<std::uint32_t, QString>& rows,
                     const std::filesystem::path& target) {
    refuseOverwritingSource(source, target);
    const sheet::RegionalFormat format = sheet::RegionalFormat::fromEnvironment();
    sheet::Sheet typed;
    try {
        requireUnchanged(sheet::readActiveSheet(source, format), sent, rows, source);
        typed = sheet::readActiveSheet(source, format, sheet::CellValues::Typed);
    } catch (const sheet::SheetError& e) {
        throw core::AppError(
            intake::readerFailure(e, source, QStringLiteral("nu a fost salvat nimic")),
            QString::fromUtf8(e.what()));
    }
    // Written whole beside the target first: a failure leaves the target as it was.
    std::filesystem::path partial = target;
    partial += ".partial";
    try {
        write(typed, rows, partial);
        std::filesystem::rename(partial, target);
    } catch (const std::exception& e) {
        std::error_code ignored;
        // The leftover partial file is removed with its error ignored, so the failure reported is
        // the write's or the rename's.
        std::filesystem::remove(partial, ignored);
        throw core::AppError(QStringLiteral("Fisierul %1 nu a putut fi scris; nu a fost salvat "
                                            "nimic (motivul exact este in detalii).")
                                 .arg(shown(target)),
                             QString::fromUtf8(e.what()));
    }
}

} // namespace receipts
