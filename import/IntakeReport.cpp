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

// The empty date box lists from its null date (30.12.1899): every dated row, and the rows
// without a date that can be read too (last), so that they can be corrected or deleted.
bool listsUndated(const QDate& listedFrom) {
    return listedFrom.isValid() && listedFrom < QDate(1900, 1, 1);
}

bool isListed(const RecordedRow& row, const QDate& listedFrom) {
    if (!row.date.isValid())
        return listsUndated(listedFrom);
    return !(listedFrom.isValid() && row.date < listedFrom);
}

QString whyNotListed(const RecordedRow& row, const QDate& listedFrom) {
    if (isListed(row, listedFrom))
        return {};
    if (!row.date.isValid())
        return QStringLiteral("Nu apare in lista incasarilor: nu are o data care poate fi citita "
                              "(o arata lista cu data de inceput goala).");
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

namespace {

// The workbook's data rows by the texts the server keeps as sent, each handed out once, in
// workbook order. It holds a hash and a row number for each row, not their texts: a recorded
// row's texts are compared in full with the candidate row's own cells before it is taken.
class SheetRowFinder {
public:
    SheetRowFinder(const sheet::Sheet& sheet, const std::string& fileName)
        : m_sheet(sheet)
        , m_file(QString::fromStdString(fileName)) {
        for (const sheet::Row& row : sheet.rows()) {
            if (row.number >= 2)
                m_rows.push_back({qHash(keyOfRow(row.number)), row.number});
        }
        // By hash, then in workbook order within a hash.
        std::sort(m_rows.begin(), m_rows.end());
        m_taken.assign(m_rows.size(), false);
        m_firstFree.resize(m_rows.size());
        for (std::size_t i = 0; i < m_firstFree.size(); ++i)
            m_firstFree[i] = static_cast<std::uint32_t>(i);
    }

    // The first workbook row not yet handed out whose texts are `kept`; 0 when there is none.
    std::uint32_t take(const QStringList& kept) {
        const QString key = keyOf(kept);
        const std::size_t hash = qHash(key);
        const auto group = std::equal_range(
            m_rows.begin(), m_rows.end(), std::pair<std::size_t, std::uint32_t>{hash, 0},
            [](const auto& a, const auto& b) { return a.first < b.first; });
        if (group.first == group.second)
            return 0;
        const std::size_t start = static_cast<std::size_t>(group.first - m_rows.begin());
        const std::size_t end = static_cast<std::size_t>(group.second - m_rows.begin());
        // Rows before the group's first free one are all taken; skipping them keeps a workbook
        // of many identical rows from being walked again at every recorded row.
        std::uint32_t& firstFree = m_firstFree[start];
        for (std::size_t i = firstFree; i < end; ++i) {
            if (m_taken[i] || keyOfRow(m_rows[i].second) != key)
                continue;
            m_taken[i] = true;
            while (firstFree < end && m_taken[firstFree])
                ++firstFree;
            return m_rows[i].second;
        }
        return 0;
    }

private:
    QString keyOfRow(std::uint32_t row) const {
        QStringList kept;
        for (const intake::LayoutColumn& column : keptColumns())
            kept << cellText(m_sheet, row, column.column);
        kept << m_file;
        return keyOf(kept);
    }

    const sheet::Sheet& m_sheet;
    QString m_file;
    std::vector<std::pair<std::size_t, std::uint32_t>> m_rows;
    std::vector<bool> m_taken;
    std::vector<std::uint32_t> m_firstFree; // read at each group's first index
};

} // namespace

void placeOnSheet(std::vector<RecordedRow>& recorded,
                  const std::vector<std::vector<QString>>& texts, const sheet::Sheet& sheet,
                  const std::string& fileName) {
    SheetRowFinder finder(sheet, fileName);
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        QStringList kept;
        for (const QString& t : texts[i])
            kept << t;
        recorded[i].sheetRow = finder.take(kept);
    }
}

IntakeReport readBackIntake(db::PgConnection& connection, const sheet::Sheet& sheet,
                            const std::string& fileName, const QDate& listedFrom) {
    IntakeReport report;
    for (const sheet::Row& row : sheet.rows()) {
        if (row.number >= 2)
            ++report.sentRows;
    }
    SheetRowFinder finder(sheet, fileName);
    // The date first, then the kept texts (the receipt number first of them) and the file's name,
    // then the problem. Each row is tied to its workbook row as it arrives (a clean row, too, takes
    // its workbook row, so that the rows after it are tied right); only the rows to show are kept.
    const std::size_t keptCount = keptColumns().size() + 1;
    connection.execEach(recordedRowsSql(), {}, [&](const db::ResultSet::Row& row) {
        ++report.recordedRows;
        QStringList kept;
        for (std::size_t c = 1; c <= keptCount; ++c)
            kept << row[c].value_or(QString());
        const std::uint32_t sheetRow = finder.take(kept);
        if (sheetRow == 0)
            ++report.unplacedRows;
        RecordedRow recorded;
        if (row[0])
            recorded.date = QDate::fromString(*row[0], Qt::ISODate);
        recorded.problem = row[keptCount + 1].value_or(QString());
        if (recorded.problem.isEmpty() && isListed(recorded, listedFrom))
            return;
        recorded.nr = row[1].value_or(QString());
        recorded.sheetRow = sheetRow;
        report.recorded.push_back(std::move(recorded));
    });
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
    if (report.recordedRows != report.sentRows)
        lines << QStringLiteral("Randuri trimise: %1; inregistrate de server: %2.")
                     .arg(report.sentRows)
                     .arg(report.recordedRows);
    return lines.join(QLatin1Char('\n'));
}

QString intakeSummary(const IntakeReport& report, const QDate& listedFrom) {
    const std::size_t problems = report.problemCount();
    const auto hidden =
        std::count_if(report.recorded.begin(), report.recorded.end(),
                      [&](const RecordedRow& r) { return !isListed(r, listedFrom); });
    if (problems == 0 && hidden == 0 && report.recordedRows == report.sentRows)
        return {};
    QStringList text;
    text << QStringLiteral("Au fost inregistrate %1 randuri din cele %2 trimise.")
                .arg(report.recordedRows)
                .arg(report.sentRows);
    if (problems > 0)
        text << QStringLiteral("%1 au probleme si nu vor fi importate pana nu sunt corectate.")
                    .arg(problems);
    if (hidden > 0)
        text << (listedFrom.isValid()
                     ? QStringLiteral("%1 nu apar in lista incasarilor de la %2 (nu au o data "
                                      "care poate fi citita, sau au o data mai veche).")
                           .arg(hidden)
                           .arg(dateText(listedFrom))
                     : QStringLiteral("%1 nu apar in lista incasarilor: nu au o data care poate "
                                      "fi citita.")
                           .arg(hidden));
    text << QStringLiteral("Vedeti detaliile. O preluare facuta din greseala se anuleaza cu "
                           "\"Anuleaza preluarea\", pe un rand al ei din lista.");
    return text.join(QLatin1Char('\n'));
}

QString dryRunSummary(const IntakeReport& report, const QDate& listedFrom) {
    QStringList text;
    text << QStringLiteral("Verificare: nimic nu a fost inregistrat.");
    const std::size_t problems = report.problemCount();
    if (problems == 0)
        text << QStringLiteral("Toate cele %1 randuri ar fi preluate fara probleme.")
                    .arg(report.recordedRows);
    else
        text << QStringLiteral("Din %1 randuri, %2 ar fi preluate cu probleme; sunt marcate in "
                               "fisierul afisat.")
                    .arg(report.recordedRows)
                    .arg(problems);
    const auto undated =
        std::count_if(report.recorded.begin(), report.recorded.end(), [&](const RecordedRow& r) {
            return !r.date.isValid() && !listsUndated(listedFrom);
        });
    if (undated > 0)
        text << QStringLiteral(
                    "%1 nu au o data care poate fi citita: lista incasarilor le-ar arata doar cu "
                    "data de inceput goala.")
                    .arg(undated);
    const auto early =
        std::count_if(report.recorded.begin(), report.recorded.end(), [&](const RecordedRow& r) {
            return r.date.isValid() && listedFrom.isValid() && r.date < listedFrom;
        });
    if (early > 0)
        text << QStringLiteral("%1 au data inainte de %2: nu apar in lista de la aceasta data.")
                    .arg(early)
                    .arg(dateText(listedFrom));
    if (report.unplacedRows > 0)
        text << QStringLiteral("%1 nu au putut fi legate de un rand din fisier; vedeti detaliile.")
                    .arg(report.unplacedRows);
    if (report.recordedRows != report.sentRows)
        text << QStringLiteral("Serverul ar inregistra %1 randuri din cele %2 trimise.")
                    .arg(report.recordedRows)
                    .arg(report.sentRows);
    return text.join(QLatin1Char('\n'));
}

} // namespace receipts
