#include "import/IntakeReport.h"

#include "db/PgConnection.h"
#include "db/ResultSet.h"
#include "intake/WorkbookLayout.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <string_view>

namespace receipts {

namespace {

// The workbook columns whose texts the server keeps as sent, in the order the read-back reads
// them (the file's name after them).
// The matching reads the receipt number as the server records it: it is the first kept text.
static_assert(!intake::workbookLayout[0].keptAsSent && intake::workbookLayout[1].keptAsSent &&
              std::string_view(intake::workbookLayout[1].logColumn) == "nr_ch_inc");

std::vector<intake::LayoutColumn> keptColumns() {
    std::vector<intake::LayoutColumn> kept;
    for (const intake::LayoutColumn& column : intake::workbookLayout) {
        if (column.keptAsSent)
            kept.push_back(column);
    }
    return kept;
}

bool isEdgeSpace(QChar c) {
    // What a cell can carry unseen at either end: Unicode spaces and the zero-width characters.
    return c.isSpace() || c == QChar(0x200B) || c == QChar(0xFEFF);
}

QString trimmedAsRead(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEdgeSpace(text[begin]))
        ++begin;
    while (end > begin && isEdgeSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool showsNothing(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x00AD || u == 0x180E || (u >= 0x200B && u <= 0x200D) || u == 0x2060 || u == 0xFEFF;
}

// A receipt number as the server records it: what shows nothing left out, each run of spaces of
// any kind one space, none at either end.
QString numberAsRead(const QString& text) {
    QString read;
    read.reserve(text.size());
    bool space = false;
    for (QChar c : text) {
        if (showsNothing(c))
            continue;
        if (c.isSpace()) {
            space = true;
            continue;
        }
        if (space && !read.isEmpty())
            read += QLatin1Char(' ');
        space = false;
        read += c;
    }
    return read;
}

// The receipt number comes first.
QString keyOf(const QStringList& texts) {
    QStringList trimmed;
    for (const QString& t : texts)
        trimmed << (trimmed.isEmpty() ? numberAsRead(t) : trimmedAsRead(t));
    // A separator no cell text holds unseen between the parts.
    return trimmed.join(QChar(0x1F));
}

QString cellText(const sheet::Sheet& sheet, std::uint32_t row, std::uint32_t column) {
    const sheet::Row* r = sheet.findRow(row);
    const sheet::Cell* cell = r ? r->find(column) : nullptr;
    if (!cell)
        return {};
    const std::string_view text = cell->text();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString dateText(const QDate& date) {
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

bool isListed(const RecordedRow& row, const QDate& listedFrom) {
    return row.date.isValid() && !(listedFrom.isValid() && row.date < listedFrom);
}

QString whyNotListed(const RecordedRow& row, const QDate& listedFrom) {
    if (isListed(row, listedFrom))
        return {};
    if (!row.date.isValid())
        return QStringLiteral("Nu apare in lista incasarilor: nu are o data care poate fi citita.");
    return QStringLiteral("Nu apare in lista incasarilor de la %1: are data %2.")
        .arg(dateText(listedFrom), dateText(row.date));
}

// The statement that reads back the rows the current transaction recorded (whatever
// subtransactions the function used), in the order they were stored.
QString recordedRowsSql() {
    // Only rows recorded since this transaction began are looked at (data_log, through its index):
    // the server stamps a row with the start of the transaction that records it, or later, so
    // their inserters are recent. Of those, a row is this transaction's when its inserter is this
    // transaction or one of its subtransactions: their status is "in progress" to this session
    // alone. The row's 32-bit xmin is made whole against this transaction's own id (a recent
    // inserter lies within 2^31 of it), and only for those rows: a frozen row from more than 2^31
    // transactions ago would be placed in the future, where the status cannot be asked.
    QString columns = QStringLiteral("l.") + QLatin1String(intake::workbookLayout[0].logColumn);
    for (const intake::LayoutColumn& column : keptColumns())
        columns += QStringLiteral(", l.") + QLatin1String(column.logColumn);
    columns += QStringLiteral(", l.") + QLatin1String(intake::fileNameLogColumn) +
               QStringLiteral(", l.err_ins_zuv");
    return QStringLiteral("WITH me AS (SELECT pg_current_xact_id()::text::bigint AS xid) SELECT ") +
           columns +
           QStringLiteral(" FROM log_incasari_deb_cred_diversi l CROSS JOIN me "
                          "CROSS JOIN LATERAL (SELECT me.xid + ((l.xmin::text::bigint - me.xid) % "
                          "4294967296 + 6442450944) % 4294967296 - 2147483648 AS xid) inserter "
                          "WHERE l.data_log >= LOCALTIMESTAMP "
                          "AND CASE WHEN l.data_log >= LOCALTIMESTAMP AND inserter.xid >= 3 "
                          "THEN pg_xact_status(inserter.xid::text::xid8) = 'in progress' END "
                          "ORDER BY l.ctid");
}

// What is to be said of a row: its problem, and why the listing does not show it when it does not.
QString noteFor(const RecordedRow& row, const QDate& listedFrom) {
    QStringList parts;
    if (!row.problem.isEmpty())
        parts << row.problem;
    const QString hidden = whyNotListed(row, listedFrom);
    if (!hidden.isEmpty())
        parts << hidden;
    return parts.join(QLatin1Char(' '));
}

// Recorded rows with a problem noted, or that the listing cannot show (no date, or a date before
// `listedFrom`), in workbook order.
std::vector<const RecordedRow*> rowsToShow(const IntakeReport& report, const QDate& listedFrom) {
    std::vector<const RecordedRow*> shown;
    for (const RecordedRow& row : report.recorded) {
        if (!row.problem.isEmpty() || !isListed(row, listedFrom))
            shown.push_back(&row);
    }
    // Rows not tied to the workbook (0) go last.
    std::stable_sort(shown.begin(), shown.end(), [](const RecordedRow* a, const RecordedRow* b) {
        return (a->sheetRow == 0 ? UINT32_MAX : a->sheetRow) <
               (b->sheetRow == 0 ? UINT32_MAX : b->sheetRow);
    });
    return shown;
}

} // namespace

std::size_t IntakeReport::problemCount() const {
    return static_cast<std::size_t>(
        std::count_if(recorded.begin(), recorded.end(),
                      [](const RecordedRow& r) { return !r.problem.isEmpty(); }));
}

void placeOnSheet(std::vector<RecordedRow>& recorded,
                  const std::vector<std::vector<QString>>& texts, const sheet::Sheet& sheet,
                  const std::string& fileName) {
    const QString file = QString::fromStdString(fileName);
    QHash<QString, std::deque<std::uint32_t>> rowsByKey;
    for (const sheet::Row& row : sheet.rows()) {
        if (row.number < 2)
            continue;
        QStringList kept;
        for (const intake::LayoutColumn& column : keptColumns())
            kept << cellText(sheet, row.number, column.column);
        kept << file;
        rowsByKey[keyOf(kept)].push_back(row.number);
    }
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        QStringList kept;
        for (const QString& t : texts[i])
            kept << t;
        auto found = rowsByKey.find(keyOf(kept));
        if (found == rowsByKey.end() || found->empty())
            continue;
        recorded[i].sheetRow = found->front();
        found->pop_front();
    }
}

IntakeReport readBackIntake(db::PgConnection& connection, const sheet::Sheet& sheet,
                            const std::string& fileName) {
    const db::ResultSet result = connection.exec(recordedRowsSql(), {});
    IntakeReport report;
    for (const sheet::Row& row : sheet.rows()) {
        if (row.number >= 2)
            ++report.sentRows;
    }
    // The date first, then the kept texts (the receipt number first of them) and the file's name,
    // then the problem.
    const std::size_t keptCount = keptColumns().size() + 1;
    std::vector<std::vector<QString>> texts;
    for (const db::ResultSet::Row& row : result.rows) {
        RecordedRow recorded;
        if (row[0])
            recorded.date = QDate::fromString(*row[0], Qt::ISODate);
        recorded.nr = row[1].value_or(QString());
        recorded.problem = row[keptCount + 1].value_or(QString());
        std::vector<QString> kept;
        for (std::size_t c = 1; c <= keptCount; ++c)
            kept.push_back(row[c].value_or(QString()));
        texts.push_back(std::move(kept));
        report.recorded.push_back(std::move(recorded));
    }
    placeOnSheet(report.recorded, texts, sheet, fileName);
    return report;
}

std::map<std::uint32_t, QString> rowNotes(const IntakeReport& report, const QDate& listedFrom) {
    std::map<std::uint32_t, QString> notes;
    for (const RecordedRow* row : rowsToShow(report, listedFrom)) {
        if (row->sheetRow == 0)
            continue;
        QString& note = notes[row->sheetRow];
        note = note.isEmpty() ? noteFor(*row, listedFrom)
                              : note + QLatin1Char(' ') + noteFor(*row, listedFrom);
    }
    return notes;
}

QString reportDetails(const IntakeReport& report, const QDate& listedFrom) {
    QStringList lines;
    for (const RecordedRow* row : rowsToShow(report, listedFrom)) {
        const QString where = row->sheetRow ? QStringLiteral("Randul %1").arg(row->sheetRow)
                                            : QStringLiteral("Un rand negasit in fisier");
        lines << QStringLiteral("%1, incasarea %2: %3")
                     .arg(where, row->nr, noteFor(*row, listedFrom));
    }
    if (report.recorded.size() != report.sentRows)
        lines << QStringLiteral("Randuri trimise: %1; inregistrate de server: %2.")
                     .arg(report.sentRows)
                     .arg(report.recorded.size());
    return lines.join(QLatin1Char('\n'));
}

QString dryRunSummary(const IntakeReport& report, const QDate& listedFrom) {
    QStringList text;
    text << QStringLiteral("Verificare: nimic nu a fost inregistrat.");
    const std::size_t problems = report.problemCount();
    if (problems == 0)
        text << QStringLiteral("Toate cele %1 randuri ar fi preluate fara probleme.")
                    .arg(report.recorded.size());
    else
        text << QStringLiteral("Din %1 randuri, %2 ar fi preluate cu probleme; sunt marcate in "
                               "fisierul afisat.")
                    .arg(report.recorded.size())
                    .arg(problems);
    const auto undated = std::count_if(report.recorded.begin(), report.recorded.end(),
                                       [](const RecordedRow& r) { return !r.date.isValid(); });
    if (undated > 0)
        text << QStringLiteral(
                    "%1 nu au o data care poate fi citita: lista incasarilor nu le-ar arata.")
                    .arg(undated);
    const auto early =
        std::count_if(report.recorded.begin(), report.recorded.end(), [&](const RecordedRow& r) {
            return r.date.isValid() && listedFrom.isValid() && r.date < listedFrom;
        });
    if (early > 0)
        text << QStringLiteral("%1 au data inainte de %2: nu apar in lista de la aceasta data.")
                    .arg(early)
                    .arg(dateText(listedFrom));
    const auto unplaced = std::count_if(report.recorded.begin(), report.recorded.end(),
                                        [](const RecordedRow& r) { return r.sheetRow == 0; });
    if (unplaced > 0)
        text << QStringLiteral("%1 nu au putut fi legate de un rand din fisier; vedeti detaliile.")
                    .arg(unplaced);
    if (report.recorded.size() != report.sentRows)
        text << QStringLiteral("Serverul ar inregistra %1 randuri din cele %2 trimise.")
                    .arg(report.recorded.size())
                    .arg(report.sentRows);
    return text.join(QLatin1Char('\n'));
}

} // namespace receipts
