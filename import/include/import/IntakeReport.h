#pragma once

#include "sheet/Sheet.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace db {
class PgConnection;
}

namespace receipts {

// A log row that the intake's call recorded, as read back in its transaction.
struct RecordedRow {
    QDate date;      // null when the server could not read one: the listing never shows the row
    QString nr;      // the receipt number as recorded
    QString problem; // err_ins_zuv; empty when none was noted
    std::uint32_t sheetRow = 0; // the workbook row it came from; 0 when none could be told
};

// What one call of the log function recorded: how many rows, and the rows to show (those with a
// problem noted, and those the listing cannot show), the others counted only.
struct IntakeReport {
    std::size_t sentRows = 0;
    std::size_t recordedRows = 0;
    std::size_t unplacedRows = 0; // recorded rows tied to no workbook row
    std::vector<RecordedRow> recorded;

    std::size_t problemCount() const;
};

// Reads back, inside the transaction of the call, the log rows that this transaction recorded,
// and ties each to the workbook row it came from. The server says nothing of which row is which,
// so rows are matched on the texts it keeps as sent (receipt number, order, partner, accounts,
// debtor or creditor, invoice number, file name; white space at either end aside), in the order
// the rows stand in the workbook. The rows stream past: only those with a problem, or that the
// listing from `listedFrom` cannot show, are kept.
IntakeReport readBackIntake(db::PgConnection& connection, const sheet::Sheet& sheet,
                            const std::string& fileName, const QDate& listedFrom);

// Ties recorded rows to workbook rows (see readBackIntake); `texts` holds, per recorded row, the
// texts the log keeps as sent, in the read-back's order: the workbook layout's kept columns (the
// receipt number first), then the file's name.
void placeOnSheet(std::vector<RecordedRow>& recorded,
                  const std::vector<std::vector<QString>>& texts, const sheet::Sheet& sheet,
                  const std::string& fileName);

// The notes of the rows with a problem, or that the listing cannot show, by workbook row, for
// marking the workbook's own rows.
std::map<std::uint32_t, QString> rowNotes(const IntakeReport& report, const QDate& listedFrom);

// One line per row with a problem, or that the listing cannot show, in workbook order: "Randul 5,
// incasarea CH5: problem", and why the listing does not show it when it does not.
QString reportDetails(const IntakeReport& report, const QDate& listedFrom);

// What the intake's closing message says after its own sentence: rows recorded of those sent,
// rows with problems, rows the listing does not show; empty when every row went in clean and
// shows.
QString intakeSummary(const IntakeReport& report, const QDate& listedFrom);

// The dry run's summary: rows read, rows with problems, rows the listing would not show.
QString dryRunSummary(const IntakeReport& report, const QDate& listedFrom);

} // namespace receipts
