/*
 * Decides whether the fields a log row's receipt document was built from may still change, and
 * words the reason when they may not. A row with no document, or outside the listing, is never
 * locked. A row with a problem noted is left open when a neighbour shows the same document for the
 * same receipt number. anotherRowShowsIt finds that neighbour by scanning out from the row only
 * while the date text stays the same, so it relies on the listing being in date order.
 */
#include "DocumentLock.h"

#include "db/PgQuery.h"

namespace receipts {

namespace {

QString text(const db::PgQuery& log, int row, const char* field) {
    return log.value(row, QLatin1String(field)).asString();
}

// Another row of the same date and receipt number (letter case aside) that shows the same
// document. The listing is in date order, so the rows of a date stand together.
bool anotherRowShowsIt(const db::PgQuery& log, int row) {
    const QString date = text(log, row, "data_ch_inc");
    const QString document = text(log, row, "nr_ch");
    const QString number = text(log, row, "nr_ch_inc").toLower();
    const auto same = [&](int other) {
        // The other row counts only when it shows a document, the same one exactly, with a receipt
        // number equal apart from letter case; the row itself is never compared, because both
        // scans start beside it.
        return !log.value(other, QStringLiteral("nr_ch")).isNull() &&
               text(log, other, "nr_ch") == document &&
               text(log, other, "nr_ch_inc").toLower() == number;
    };
    // Each scan stops at the first row of another date, so its cost is the length of the date's
    // run; rows of the same date that are not next to each other are not found.
    for (int other = row - 1; other >= 0 && text(log, other, "data_ch_inc") == date; --other) {
        if (same(other))
            return true;
    }
    for (int other = row + 1; other < log.recordCount() && text(log, other, "data_ch_inc") == date;
         ++other) {
        if (same(other))
            return true;
    }
    return false;
}

} // namespace

QStringList documentFields() {
    return {QStringLiteral("data_ch_inc"), QStringLiteral("nr_ch_inc"),
            QStringLiteral("suma_incasata"), QStringLiteral("moneda"),
            QStringLiteral("nr_fact_zuv")};
}

QString documentLockReason(const db::PgQuery& log, int row) {
    if (row < 0 || row >= log.recordCount() || log.value(row, QStringLiteral("nr_ch")).isNull())
        return {};
    if (!text(log, row, "err_ins_zuv").isEmpty() && anotherRowShowsIt(log, row))
        return {};
    // The date is shown from the field's date value in dd.MM.yyyy form, not from its stored text
    // that the scan compares.
    const QDate date = log.value(row, QStringLiteral("data_ch_inc")).asDate();
    return QStringLiteral("Incasarea din %1 cu numarul %2 are documentul %3 %4; data, numarul, "
                          "suma, moneda si factura ei nu mai pot fi schimbate.")
        .arg(date.toString(QStringLiteral("dd.MM.yyyy")), text(log, row, "nr_ch_inc"),
             text(log, row, "tip_ch"), text(log, row, "nr_ch"));
}

} // namespace receipts
