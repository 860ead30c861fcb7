#pragma once

#include "import/IntakeReport.h"
#include "sheet/Sheet.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <map>

namespace receipts {

// The rows of an intake or a dry run that the server noted a problem on, handed back as a
// workbook to correct and take in again.

// The file proposed for a workbook's problem rows: "<name>-probleme.xlsx" beside it.
std::filesystem::path problemRowsPath(const std::filesystem::path& source);

// The workbook rows with a problem noted, by row number, with the server's note (the notes of
// copies that share a row joined); rows the report ties to no workbook row are left out.
std::map<std::uint32_t, QString> problemRows(const IntakeReport& report);

// The rows with a problem that the report ties to no workbook row (the server changed their kept
// texts), named as "incasarea NR din DATA: problem", for the message: never guessed at.
QStringList unplacedProblems(const IntakeReport& report);

// What a dry run or an intake offers to save: the rows with a problem, those tied to no row, and
// whether they were recorded.
struct ProblemRowsOffer {
    std::map<std::uint32_t, QString> rows;
    QStringList unplaced;
    bool recorded = false;

    static ProblemRowsOffer of(const IntakeReport& report, bool recorded);
    bool isEmpty() const { return rows.empty() && unplaced.isEmpty(); }
    // What is said once the rows are saved in `file` (nothing saved when there were no rows to
    // save): how many, what to do next, which rows could not be saved.
    QString savedMessage(const QString& file) const;
};

// Throws core::AppError when `target` is `source` itself, under any name.
void refuseOverwritingSource(const std::filesystem::path& source,
                             const std::filesystem::path& target);

// Writes `rows` of `source` to `target`: the layout's header row and a "Problema" column after
// it, then each row in workbook order with every cell of A to J as the source holds it (texts as
// texts, numbers as numbers, dates as dates) and its note. The source is read again as it stands;
// when the rows to save no longer hold what `sent` (the sheet the intake read) held, nothing is
// written; nor over the source itself. The file is written beside the target and put in its place
// only once whole, so a failure leaves any file there as it was. Throws core::AppError in
// Romanian.
void saveProblemRows(const std::filesystem::path& source, const sheet::Sheet& sent,
                     const std::map<std::uint32_t, QString>& rows,
                     const std::filesystem::path& target);

} // namespace receipts
