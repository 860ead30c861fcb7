/*
 * Finds the log rows that one intake recorded, counts them and names the receipts that already
 * have a document, then deletes them in one transaction if nothing has changed since. The search
 * and the delete share one WHERE clause and one parameter pair, so both always address the same
 * rows. The document probe is the receipt log's own match of a log row to its document.
 * takeBackIntake runs findIntake again inside its transaction and compares the result with the
 * caller's earlier one, so the caller must pass what findIntake returned; a list that has gone
 * stale is refused, not deleted.
 */
#include "import/IntakeUndo.h"

#include "core/AppError.h"
#include "db/PgConnection.h"
#include "db/Transaction.h"

#include <QDate>
#include <QLocale>

namespace receipts {

namespace {

// The rows of one intake: the same file name (none included) and the same moment of recording.
const char* const ofTheIntake =
    "l.nume_fisier IS NOT DISTINCT FROM $1 AND l.data_log = $2::timestamp";

// A log row's receipt document, as the receipt log finds it.
const char* const itsDocument =
    "SELECT 1 FROM doc d WHERE d.data_doc = l.data_ch_inc "
    "AND d.tip_doc = CASE WHEN l.suma_incasata >= 0 THEN 'Ch_INC' ELSE 'Ch_PL' END "
    "AND d.nr_doc = right(l.nr_ch_inc, 15)";

// An empty file name becomes SQL NULL, which IS NOT DISTINCT FROM matches against rows that have
// no file name. The recording moment goes as text, and the clause casts it to timestamp.
std::vector<db::ParamValue> keyOf(const QString& fileName, const QString& recordedAt) {
    return {fileName.isEmpty() ? db::ParamValue::null(db::FieldKind::LongText)
                               : db::ParamValue::longText(fileName),
            db::ParamValue::longText(recordedAt)};
}

} // namespace

RecordedIntake findIntake(db::PgConnection& connection, const QString& fileName,
                          const QString& recordedAt) {
    RecordedIntake intake{fileName, recordedAt, 0, {}};
    const db::ResultSet rows = connection.exec(
        QStringLiteral("SELECT l.data_ch_inc, l.nr_ch_inc, EXISTS (") + QLatin1String(itsDocument) +
            QStringLiteral(") FROM log_incasari_deb_cred_diversi l WHERE ") +
            QLatin1String(ofTheIntake) + QStringLiteral(" ORDER BY l.data_ch_inc, l.nr_ch_inc"),
        keyOf(fileName, recordedAt));
    for (const db::ResultSet::Row& row : rows.rows) {
        ++intake.rows;
        // The EXISTS column arrives as the server's text for a boolean, so only "t" counts as a
        // document being present. A missing value also skips the row, though the row is still
        // counted.
        if (row[2] != QStringLiteral("t"))
            continue;
        // The date comes as ISO text and is shown again in the system locale's short format.
        const QDate date = QDate::fromString(row[0].value_or(QString()), Qt::ISODate);
        intake.withDocuments << QStringLiteral("incasarea din %1 cu numarul %2")
                                    .arg(QLocale::system().toString(date, QLocale::ShortFormat),
                                         row[1].value_or(QString()));
    }
    return intake;
}

QString documentsRefusal(const RecordedIntake& intake) {
    return QStringLiteral("Preluarea nu poate fi anulata: %1 au documente (%2).")
        .arg(intake.withDocuments.size())
        .arg(intake.withDocuments.join(QStringLiteral(", ")));
}

int takeBackIntake(db::PgConnection& connection, const RecordedIntake& intake) {
    // Checked again in the transaction that deletes: a document made in between stops the delete
    // at the server's guard of generated rows all the same.
    db::Transaction transaction(connection);
    const RecordedIntake now = findIntake(connection, intake.fileName, intake.recordedAt);
    if (!now.withDocuments.isEmpty())
        throw core::AppError(documentsRefusal(now) + QStringLiteral(" Nimic nu a fost sters."));
    // Equal counts only show that no rows were added or removed in the meantime. A different count
    // means the list the accountant saw is stale.
    if (now.rows != intake.rows)
        throw core::AppError(
            QStringLiteral("Preluarea nu mai are %1 randuri, ci %2: lista s-a schimbat intre "
                           "timp. Nimic nu a fost sters; apasati \"Cauta\" si incercati din nou.")
                .arg(intake.rows)
                .arg(now.rows));
    // The delete runs only after both checks have passed, and it runs in the same transaction as
    // the recheck.
    const db::ResultSet deleted =
        connection.exec(QStringLiteral("DELETE FROM log_incasari_deb_cred_diversi l WHERE ") +
                            QLatin1String(ofTheIntake),
                        keyOf(intake.fileName, intake.recordedAt));
    transaction.commit();
    return static_cast<int>(deleted.affectedRows);
}

} // namespace receipts
