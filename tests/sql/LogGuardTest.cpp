/*
 * Tests the guard on rows of log_incasari_deb_cred_diversi whose receipt document exists. errorOf
 * returns the server's refusal as text. row joins a row's fields with '|', so a test can confirm
 * that a refused edit left everything as it was. The cases cover edits of locked fields and of
 * free ones, deletes, and noted copies that sit beside the generated row, including one statement
 * that reaches both.
 */
#include "SqlFixture.h"

#include "db/DbError.h"

namespace {

// A log row whose receipt document exists keeps what the document was made from.
class LogGuard : public CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        takeIn(QJsonArray{receipt(QStringLiteral("15.01.2026"), QStringLiteral("CH1"),
                                  QStringLiteral("100"), QStringLiteral("F1")),
                          receipt(QStringLiteral("15.01.2026"), QStringLiteral("CH2"),
                                  QStringLiteral("50"), QStringLiteral("F1"))});
        // Both receipts pay F1, but only CH1 gets a document, so CH1 is the guarded row and CH2
        // stays free.
        generateFor(QDate(2026, 1, 15), QStringLiteral("CH1"));
    }

    // The server's refusal of `sql`, or "<no error>".
    QString errorOf(const QString& sql) const {
        // A successful statement yields a marker text, so refusals and successes compare as plain
        // strings.
        try {
            scratch.run(sql);
        } catch (const db::DbError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
    QString row(const QString& nr) const {
        // concat_ws skips null values, so coalesce prints a missing note as ok and keeps that
        // field visible.
        return server(QStringLiteral("select concat_ws('|', data_ch_inc, nr_ch_inc, suma_incasata, "
                                     "moneda, nr_fact_zuv, order_id, partener_ch_inc, "
                                     "cont_sintetic, cont_analitic, debitor_creditor, "
                                     "coalesce(err_ins_zuv, 'ok')) "
                                     "from log_incasari_deb_cred_diversi where nr_ch_inc = '%1'")
                          .arg(nr));
    }
    int receiptDocuments() const {
        // The pattern Ch% counts receipt and payment documents alike.
        return server(QStringLiteral("select count(*) from doc where tip_doc like 'Ch%'")).toInt();
    }
};

// One SET list that touches a field the guard keeps for a generated row.
struct LockedEdit {
    const char* set; // the SET list of the grid's UPDATE of CH1
};

class LogGuardLocked : public LogGuard, public ::testing::WithParamInterface<LockedEdit> {};

// Each edit would leave the document shown by no row and let the receipt be generated again, or
// leave the log saying what the document does not.
TEST_P(LogGuardLocked, RefusesTheEditOfAGeneratedRowAndKeepsIt) {
    // Reading the row before and after shows that no field changed, not only the one in the SET
    // list.
    const QString before = row(QStringLiteral("CH1"));
    EXPECT_EQ(errorOf(QStringLiteral("update log_incasari_deb_cred_diversi set %1 "
                                     "where nr_ch_inc = 'CH1'")
                          .arg(QString::fromUtf8(GetParam().set))),
              QStringLiteral("Incasarea din 15.01.2026 cu numarul CH1 are documentul Ch_INC CH1; "
                             "data, numarul, suma, moneda si factura ei nu mai pot fi schimbate."));
    EXPECT_EQ(row(QStringLiteral("CH1")), before);
    EXPECT_EQ(receiptDocuments(), 1);
}

// A case-only change, a sign flip, a null amount and a null invoice also count as changes. ch1
// differs from CH1 only in case and is still refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, LogGuardLocked,
    ::testing::Values(LockedEdit{"data_ch_inc = '2026-01-16'"}, LockedEdit{"nr_ch_inc = 'CH1B'"},
                      LockedEdit{"nr_ch_inc = 'ch1'"}, LockedEdit{"suma_incasata = -100"},
                      LockedEdit{"suma_incasata = 1000"}, LockedEdit{"suma_incasata = null"},
                      LockedEdit{"moneda = 'EUR'"}, LockedEdit{"nr_fact_zuv = 'F3'"},
                      LockedEdit{"nr_fact_zuv = null"}));

TEST_F(LogGuard, TheOtherTextsOfAGeneratedRowStayEditable) {
    // The order, partner, accounts, side and note are not what the document was made from, so this
    // update passes.
    scratch.run(QStringLiteral(
        "update log_incasari_deb_cred_diversi set order_id = 'CMD-9', partener_ch_inc = 'Alt "
        "partener', cont_sintetic = '5311', cont_analitic = '5311.1', debitor_creditor = "
        "'Creditor', err_ins_zuv = 'verificat' where nr_ch_inc = 'CH1'"));
    EXPECT_EQ(row(QStringLiteral("CH1")),
              QStringLiteral("2026-01-15|CH1|100|RON|F1|CMD-9|Alt partener|5311|5311.1|Creditor|"
                             "verificat"));
    // Written as it is already kept, a locked field is no change.
    scratch.run(QStringLiteral("update log_incasari_deb_cred_diversi set moneda = ' RON ', "
                               "nr_ch_inc = 'CH1\u00a0' where nr_ch_inc = 'CH1'"));
    // The padded RON and the no-break space after CH1 are stored trimmed, equal to the kept
    // values, so the guard sees no change. section(0, 4) takes the first five fields.
    EXPECT_EQ(row(QStringLiteral("CH1")).section(QLatin1Char('|'), 0, 4),
              QStringLiteral("2026-01-15|CH1|100|RON|F1"));
}

TEST_F(LogGuard, AGeneratedRowCannotBeDeleted) {
    EXPECT_EQ(errorOf(QStringLiteral(
                  "delete from log_incasari_deb_cred_diversi where nr_ch_inc = 'CH1'")),
              QStringLiteral("Incasarea din 15.01.2026 cu numarul CH1 are documentul Ch_INC CH1 si "
                             "nu poate fi stearsa din log."));
    // Nor by a note put on it: the note is not what holds the document.
    scratch.run(QStringLiteral("update log_incasari_deb_cred_diversi set err_ins_zuv = 'de sters' "
                               "where nr_ch_inc = 'CH1'"));
    // With a note set, the row no longer looks like the clean one, yet the delete still fails.
    EXPECT_NE(errorOf(QStringLiteral(
                  "delete from log_incasari_deb_cred_diversi where nr_ch_inc = 'CH1'")),
              QStringLiteral("<no error>"));
    // Both rows, CH1 and CH2, are still there.
    EXPECT_EQ(logCount(), 2);
}

TEST_F(LogGuard, ARowWithoutItsDocumentStaysEditableAndIsKeptAsTheIntakeKeepsIt) {
    // The new number mixes a no-break space, a plain space and a zero-width space. The expected CH
    // 2 shows the run collapsed to one space, with the zero-width space and the outer spaces
    // dropped. The one-space note is stored as null and printed as ok.
    scratch.run(QStringLiteral(
        "update log_incasari_deb_cred_diversi set data_ch_inc = '2026-01-16', nr_ch_inc = "
        "E' CH\\u00a0 2\\u200b ', suma_incasata = 60, moneda = ' RON', nr_fact_zuv = ' F1 ', "
        "err_ins_zuv = ' ' where nr_ch_inc = 'CH2'"));
    EXPECT_EQ(
        row(QStringLiteral("CH 2")),
        QStringLiteral("2026-01-16|CH 2|60|RON|F1|CMD-CH2|Partener CH2|461|461.01|Debitor|ok"));
    // Generating by the cleaned number makes the second receipt document.
    generateFor(QDate(2026, 1, 16), QStringLiteral("CH 2"));
    EXPECT_EQ(receiptDocuments(), 2);
}

TEST_F(LogGuard, ANotedCopyBesideTheGeneratedRowCanBeCorrectedOrDeleted) {
    // Two copies join the generated CH1 row: one typed ch1 and one exact.
    takeIn(QJsonArray{receipt(QStringLiteral("15.01.2026"), QStringLiteral("ch1"),
                              QStringLiteral("100"), QStringLiteral("F1")),
                      receipt(QStringLiteral("15.01.2026"), QStringLiteral("CH1"),
                              QStringLiteral("100"), QStringLiteral("F1"))});
    // The copy was another receipt whose number was mistyped.
    scratch.run(QStringLiteral("update log_incasari_deb_cred_diversi set nr_ch_inc = 'CH9', "
                               "err_ins_zuv = null where nr_ch_inc = 'ch1'"));
    // With a new number and no note, the former copy is a receipt of its own, and the guard lets
    // it change.
    EXPECT_EQ(row(QStringLiteral("CH9")).section(QLatin1Char('|'), 0, 1),
              QStringLiteral("2026-01-15|CH9"));
    // Only the noted CH1 copy is deleted; the row that holds the document stays.
    scratch.run(QStringLiteral("delete from log_incasari_deb_cred_diversi where nr_ch_inc = 'CH1' "
                               "and err_ins_zuv is not null"));
    EXPECT_EQ(server(QStringLiteral(
                  "select count(*) from log_incasari_deb_cred_diversi where nr_ch_inc = 'CH1'")),
              QStringLiteral("1"));
    // The row left holds the document.
    EXPECT_NE(errorOf(QStringLiteral(
                  "delete from log_incasari_deb_cred_diversi where nr_ch_inc = 'CH1'")),
              QStringLiteral("<no error>"));
}

TEST_F(LogGuard, AnEditOfTheRowAndItsCopyInOneStatementIsRefusedWhole) {
    // The new copy is noted, so one UPDATE by number reaches both it and the generated row.
    takeIn(QJsonArray{receipt(QStringLiteral("15.01.2026"), QStringLiteral("CH1"),
                              QStringLiteral("100"), QStringLiteral("F1"))});
    EXPECT_NE(errorOf(QStringLiteral("update log_incasari_deb_cred_diversi set data_ch_inc = "
                                     "'2026-01-17' where nr_ch_inc = 'CH1'")),
              QStringLiteral("<no error>"));
    // Both rows keep the old date: refusing the generated row also undoes the copy's change in the
    // same statement.
    EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi where "
                                    "nr_ch_inc = 'CH1' and data_ch_inc = '2026-01-15'")),
              QStringLiteral("2"));
}

} // namespace
