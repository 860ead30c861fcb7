/*
 * Tests, against a live database, when two receipt rows count as one receipt and when two receipts
 * would get one document number. Each test takes in one or more workbooks of JSON rows with
 * takeIn, then reads back the log table log_incasari_deb_cred_diversi through server, where a null
 * err_ins_zuv means the row was taken in clean. Some tests then edit rows with scratch.run, call
 * generateFor for a date and number, and read the refusal with failureOf. The receipt document
 * count checks that no path makes a second document. Order matters: rows are taken in before
 * generation, and later intakes are judged against earlier log rows and documents.
 */
#include "SqlFixture.h"

#include "db/DbError.h"

namespace {

// A receipt is its date and its number as a person reads it; its document is numbered with the
// number's last 15 characters.
class ReceiptIdentity : public CompanyFixture {
protected:
    // Joins every log row as number:note, with "ok" for a null note, in intake order (data_log,
    // then number), separated by " / ", so one string shows both rows of a two-intake test.
    QString outcomes() const {
        return server(QStringLiteral(
            "select string_agg(nr_ch_inc || ':' || coalesce(err_ins_zuv, 'ok'), ' / ' "
            "order by data_log, nr_ch_inc) from log_incasari_deb_cred_diversi"));
    }
    // Counts documents whose type begins with "Ch", so receipts (Ch_INC) and payments (Ch_PL) are
    // both counted.
    int receiptDocuments() const {
        return server(QStringLiteral("select count(*) from doc where tip_doc like 'Ch%'")).toInt();
    }
};

// One pair: a later number that should match an earlier D1, and the text the log should keep for
// it.
struct CopyCase {
    const char* again; // the number as the later workbook has it
    const char* shown; // as it is recorded
};

class ReceiptCopies : public ReceiptIdentity, public ::testing::WithParamInterface<CopyCase> {};

// D1 goes in clean first. The second intake's variant is recorded trimmed at both ends but with
// its letter case kept, and noted as already in the log. Generating D1 then makes the only
// document, and the copy cannot be generated.
TEST_P(ReceiptCopies, AreNotedWhateverTheSpacesAndLetterCase) {
    takeIn(QJsonArray{receipt(QStringLiteral("01.02.2026"), QStringLiteral("D1"),
                              QStringLiteral("10"), QStringLiteral("F1"))});
    takeIn(QJsonArray{receipt(QStringLiteral("01.02.2026"), QString::fromUtf8(GetParam().again),
                              QStringLiteral("10"), QStringLiteral("F1"))});
    const QString shown = QString::fromUtf8(GetParam().shown);
    EXPECT_EQ(
        outcomes(),
        QStringLiteral("D1:ok / %1:Incasarea din 01.02.2026 cu numarul %1 exista deja in log.")
            .arg(shown));

    generateFor(QDate(2026, 2, 1), QStringLiteral("D1"));
    // The copy's row is noted, so its generation must report something rather than succeed.
    EXPECT_NE(failureOf(QDate(2026, 2, 1), shown), QStringLiteral("<no error>"));
    EXPECT_EQ(receiptDocuments(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiptCopies,
                         ::testing::Values(CopyCase{"D1 ", "D1"}, CopyCase{"d1", "d1"},
                                           CopyCase{"D1\u00a0", "D1"}, CopyCase{"\tD1", "D1"},
                                           CopyCase{"\u200bD1\u2007", "D1"},
                                           CopyCase{" d1 ", "d1"}));

// first and again differ only in spacing or invisible characters; stored is the single form both
// are logged under.
struct ReadAlikeCase {
    const char* first;  // the number of the receipt taken in first
    const char* again;  // a number that reads the same on screen
    const char* stored; // how both are recorded
};

class NumbersThatReadAlike : public ReceiptIdentity,
                             public ::testing::WithParamInterface<ReadAlikeCase> {};

// Spaces of any kind inside a number read as one space, and characters that show nothing are not
// there: such numbers are one receipt, and one document.
TEST_P(NumbersThatReadAlike, AreOneReceipt) {
    // Both rows are recorded as the same stored text, so the expected outcome repeats it on each
    // side.
    takeIn(QJsonArray{receipt(QStringLiteral("01.02.2026"), QString::fromUtf8(GetParam().first),
                              QStringLiteral("10"), QStringLiteral("F1"))});
    takeIn(QJsonArray{receipt(QStringLiteral("01.02.2026"), QString::fromUtf8(GetParam().again),
                              QStringLiteral("10"), QStringLiteral("F1"))});
    EXPECT_EQ(outcomes(), QStringLiteral("%1:ok / %1:Incasarea din 01.02.2026 cu numarul %1 exista "
                                         "deja in log.")
                              .arg(QString::fromUtf8(GetParam().stored)));
    // Generation is asked for the stored form, and one document must result.
    generateFor(QDate(2026, 2, 1), QString::fromUtf8(GetParam().stored));
    EXPECT_EQ(receiptDocuments(), 1);
}

// Third case: the figure space and no-break space run becomes one ordinary space, and so does the
// tab, giving "CH 001" for both. Fifth case: the soft hyphen and word joiner are removed, giving
// "CH001".
INSTANTIATE_TEST_SUITE_P(Cases, NumbersThatReadAlike,
                         ::testing::Values(ReadAlikeCase{"CH 001", "CH\u00a0001", "CH 001"},
                                           ReadAlikeCase{"CH 001", "CH  001", "CH 001"},
                                           ReadAlikeCase{"CH\u2007\u00a0001", "CH\t001", "CH 001"},
                                           ReadAlikeCase{"CH001", "CH\u200b001", "CH001"},
                                           ReadAlikeCase{"CH001", "C\u00adH\u2060001", "CH001"},
                                           ReadAlikeCase{"CH\u200d001\ufeff", "CH001", "CH001"}));

// Both rows are in one array, so the copy is caught within the workbook rather than against the
// log. The note names the earlier row by its row number and by the number as written there.
TEST_F(ReceiptIdentity, ACopyWithinOneWorkbookIsNotedAfterItsFirst) {
    takeIn(QJsonArray{receipt(QStringLiteral("01.02.2026"), QStringLiteral("D1"),
                              QStringLiteral("10"), QStringLiteral("F1")),
                      receipt(QStringLiteral("01.02.2026"), QStringLiteral("d1\u00a0"),
                              QStringLiteral("10"), QStringLiteral("F1"))});
    EXPECT_EQ(server(QStringLiteral(
                  "select count(*) from log_incasari_deb_cred_diversi where err_ins_zuv is null")),
              QStringLiteral("1"));
    EXPECT_EQ(server(QStringLiteral(
                  "select err_ins_zuv from log_incasari_deb_cred_diversi where nr_ch_inc = 'd1'")),
              QStringLiteral("Incasarea din 01.02.2026 cu numarul d1 apare mai devreme in acelasi "
                             "fisier (randul 2, cu numarul D1)."));
}

// Only clean rows block copies. The first row is noted for invoice F9, so the same number on F1 is
// taken in clean and generates the only document.
TEST_F(ReceiptIdentity, ACopyOfARowWithProblemsIsNotACopy) {
    // The first try named a missing invoice; the corrected row must not be held back by it.
    takeIn(QJsonArray{receipt(QStringLiteral("01.02.2026"), QStringLiteral("D1"),
                              QStringLiteral("10"), QStringLiteral("F9"))});
    takeIn(QJsonArray{receipt(QStringLiteral("01.02.2026"), QStringLiteral("D1"),
                              QStringLiteral("10"), QStringLiteral("F1"))});
    EXPECT_EQ(outcomes(), QStringLiteral("D1:Factura \"F9\" nu exista in ZUV. / D1:ok"));
    generateFor(QDate(2026, 2, 1), QStringLiteral("D1"));
    EXPECT_EQ(receiptDocuments(), 1);
}

// A document number is the receipt number's last 15 characters. INC-2024-03-000000001 and
// PAY-2024-03-000000001 both give 24-03-000000001 on 01.03.2024, so PAY is noted against INC from
// the earlier intake. OUT is negative, so it is a Ch_PL and does not collide. ABC has another
// date. XYZ shares ABC's date within the workbook, so XYZ, the later row, is noted.
TEST_F(ReceiptIdentity, NumbersWhoseDocumentsWouldShareANumberCollide) {
    takeIn(QJsonArray{receipt(QStringLiteral("01.03.2024"), QStringLiteral("INC-2024-03-000000001"),
                              QStringLiteral("10"), QStringLiteral("F1"))});
    takeIn(QJsonArray{receipt(QStringLiteral("01.03.2024"), QStringLiteral("PAY-2024-03-000000001"),
                              QStringLiteral("20"), QStringLiteral("F1")),
                      // A payment makes a Ch_PL, another date another document: neither collides.
                      receipt(QStringLiteral("01.03.2024"), QStringLiteral("OUT-2024-03-000000001"),
                              QStringLiteral("-5"), QStringLiteral("F2")),
                      receipt(QStringLiteral("02.03.2024"), QStringLiteral("ABC-2024-03-000000001"),
                              QStringLiteral("5"), QStringLiteral("F1")),
                      // Two of one workbook: the first keeps the number.
                      receipt(QStringLiteral("02.03.2024"), QStringLiteral("XYZ-2024-03-000000001"),
                              QStringLiteral("6"), QStringLiteral("F1"))});
    // Ordered by number alone, so the expected lines are alphabetical, not in intake order.
    EXPECT_EQ(
        server(QStringLiteral("select string_agg(nr_ch_inc || ':' || coalesce(err_ins_zuv, 'ok'), "
                              "E'\\n' order by nr_ch_inc) "
                              "from log_incasari_deb_cred_diversi")),
        QStringLiteral(
            "ABC-2024-03-000000001:ok\n"
            "INC-2024-03-000000001:ok\n"
            "OUT-2024-03-000000001:ok\n"
            "PAY-2024-03-000000001:Incasarea din 01.03.2024 cu numarul PAY-2024-03-000000001 ar "
            "primi acelasi "
            "numar de document (Ch_INC 24-03-000000001) ca incasarea INC-2024-03-000000001.\n"
            "XYZ-2024-03-000000001:Incasarea din 02.03.2024 cu numarul XYZ-2024-03-000000001 ar "
            "primi acelasi "
            "numar de document (Ch_INC 24-03-000000001) ca incasarea ABC-2024-03-000000001."));
}

// Both rows are inserted with no note and distinct data_log times, so only generation can catch
// the collision.
TEST_F(ReceiptIdentity, GenerationRefusesADocumentNumberHeldByAnotherReceipt) {
    // Both logged clean by two intakes, as rows recorded before collisions were noted would be.
    scratch.run(QStringLiteral("insert into log_incasari_deb_cred_diversi (data_log, data_ch_inc, "
                               "nr_ch_inc, suma_incasata, moneda, nr_fact_zuv) values "
                               "('2024-03-02 10:00', '2024-03-01', 'INC-2024-03-000000001', 10, "
                               "'RON', 'F1'), "
                               "('2024-03-02 11:00', '2024-03-01', 'PAY-2024-03-000000001', 20, "
                               "'RON', 'F1')"));
    generateFor(QDate(2024, 3, 1), QStringLiteral("INC-2024-03-000000001"));
    // INC is generated first, so PAY is refused by name, with the existing document and its owner.
    EXPECT_EQ(failureOf(QDate(2024, 3, 1), QStringLiteral("PAY-2024-03-000000001")),
              QStringLiteral("Incasarea din 01.03.2024 cu numarul PAY-2024-03-000000001 nu poate "
                             "fi importata: documentul "
                             "Ch_INC 24-03-000000001 din 01.03.2024 este al incasarii "
                             "INC-2024-03-000000001, care are aceleasi "
                             "ultime 15 caractere."));
    EXPECT_EQ(receiptDocuments(), 1);
    // F1 is described as a 1000 invoice in the settlement tests. 1000 − 10 = 990 shows that only
    // INC's amount was applied and PAY's 20 was not.
    EXPECT_EQ(server(QStringLiteral(
                  "select rest_mon_com from view_doc_com_rest_curent where nr_doc = 'F1'")),
              QStringLiteral("990"));
}

TEST_F(ReceiptIdentity, AnOverlongNumberIsNotedAndTheOtherRowsGoIn) {
    // Letters that do not repeat, so that the server cannot compress them below an index's limit.
    QString overlong;
    // A fixed seed makes the 3200 letters the same on every run.
    quint32 state = 12345;
    for (int i = 0; i < 3200; ++i) {
        // An unsigned 32-bit multiply-and-add wraps modulo 2^32 by language rule. Taking the upper
        // bits with >> 16, then % 26, picks each letter from 'A' to 'Z'.
        state = state * 1103515245u + 12345u;
        overlong += QChar(u'A' + (state >> 16) % 26);
    }
    takeIn(QJsonArray{
        receipt(QStringLiteral("01.02.2026"), overlong, QStringLiteral("10"), QStringLiteral("F1")),
        receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH2"), QStringLiteral("20"),
                QStringLiteral("F1"))});
    // Ordering by length puts CH2 (3 characters) before the overlong row, so the result shows CH2
    // went in clean beside the noted 3200-character row.
    EXPECT_EQ(
        server(QStringLiteral("select string_agg(length(nr_ch_inc) || ':' || coalesce(err_ins_zuv, "
                              "'ok'), ' / ' order by length(nr_ch_inc)) "
                              "from log_incasari_deb_cred_diversi")),
        QStringLiteral(
            "3:ok / 3200:Numarul incasarii are 3200 de caractere; cel mult 100 sunt primite."));
}

// The number loses a leading space and a trailing no-break space, the currency loses its leading
// space but stays lower case, and the invoice number loses its spaces. The generated document
// carries the same trimmed values and links to F1 through doc_platit_id.
TEST_F(ReceiptIdentity, TextsAreRecordedAndDocumentedTrimmed) {
    QJsonObject row = receipt(QStringLiteral("01.02.2026"), QStringLiteral(" CH7\u00a0"),
                              QStringLiteral("10"), QStringLiteral(" F1 "));
    row[QStringLiteral("moneda")] = QStringLiteral(" ron");
    takeIn(QJsonArray{row});
    EXPECT_EQ(
        server(QStringLiteral(
            "select concat_ws('|', nr_ch_inc, moneda, nr_fact_zuv, coalesce(err_ins_zuv, 'ok')) "
            "from log_incasari_deb_cred_diversi")),
        QStringLiteral("CH7|ron|F1|ok"));
    generateFor(QDate(2026, 2, 1), QStringLiteral("CH7"));
    EXPECT_EQ(server(QStringLiteral("select concat_ws('|', r.nr_doc, r.moneda, f.nr_doc) from doc "
                                    "r join doc f on f.id = r.doc_platit_id "
                                    "where r.tip_doc = 'Ch_INC'")),
              QStringLiteral("CH7|ron|F1"));
}

// After the intakes below, CAS-A has the only document, X1 is clean without one, and cas-a and
// cas-c are noted copies of CAS-A and CAS-C.
struct LetterCaseCase {
    const char* edit;    // run after CAS-A was taken in clean and generated, and cas-b with it
    const char* nr;      // the receipt then generated, on 01.02.2026
    const char* refusal; // what generation says
};

class GenerationWhateverTheLetterCase : public ReceiptIdentity,
                                        public ::testing::WithParamInterface<LetterCaseCase> {};

// A note cleared or a number edited in the grid does not give a receipt a second document.
TEST_P(GenerationWhateverTheLetterCase, RefusesASecondDocument) {
    // The first intake logs CAS-A and X1 clean, and CAS-A is generated as document Ch_INC CAS-A.
    takeIn(QJsonArray{receipt(QStringLiteral("01.02.2026"), QStringLiteral("CAS-A"),
                              QStringLiteral("10"), QStringLiteral("F1")),
                      receipt(QStringLiteral("01.02.2026"), QStringLiteral("X1"),
                              QStringLiteral("10"), QStringLiteral("F1"))});
    generateFor(QDate(2026, 2, 1), QStringLiteral("CAS-A"));
    // This intake notes cas-a against CAS-A and cas-c against CAS-C, leaving CAS-C clean.
    takeIn(QJsonArray{receipt(QStringLiteral("01.02.2026"), QStringLiteral("cas-a"),
                              QStringLiteral("10"), QStringLiteral("F1")),
                      receipt(QStringLiteral("01.02.2026"), QStringLiteral("CAS-C"),
                              QStringLiteral("10"), QStringLiteral("F1")),
                      receipt(QStringLiteral("01.02.2026"), QStringLiteral("cas-c"),
                              QStringLiteral("10"), QStringLiteral("F1"))});
    // The edit makes a row look clean to generation, which must then find the conflict itself.
    scratch.run(QString::fromUtf8(GetParam().edit));
    EXPECT_EQ(failureOf(QDate(2026, 2, 1), QString::fromUtf8(GetParam().nr)).toStdString(),
              GetParam().refusal);
    // Only CAS-A's document may exist after any refusal.
    EXPECT_EQ(receiptDocuments(), 1);
}

// Second case: X1 renamed to cas-A is a clean row that matches CAS-A only when letter case is
// ignored. Fourth case: data_log '2026-01-01' versus now() makes INC the earlier receipt, so PAY
// is the one refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenerationWhateverTheLetterCase,
    ::testing::Values(
        LetterCaseCase{"update log_incasari_deb_cred_diversi set err_ins_zuv = null "
                       "where nr_ch_inc = 'cas-a'",
                       "cas-a",
                       "Incasarea din 01.02.2026 cu numarul cas-a este deja importata (documentul "
                       "Ch_INC CAS-A)."},
        LetterCaseCase{"update log_incasari_deb_cred_diversi set nr_ch_inc = 'cas-A' "
                       "where nr_ch_inc = 'X1'",
                       "cas-A",
                       "Incasarea din 01.02.2026 cu numarul cas-A este deja importata (documentul "
                       "Ch_INC CAS-A)."},
        // Neither has its document yet: the one taken in first is the receipt.
        LetterCaseCase{"update log_incasari_deb_cred_diversi set err_ins_zuv = null "
                       "where nr_ch_inc = 'cas-c'",
                       "cas-c",
                       "Incasarea din 01.02.2026 cu numarul cas-c nu poate fi importata: este o "
                       "copie a incasarii CAS-C din log."},
        // Another receipt whose document would carry the same number, taken in earlier.
        LetterCaseCase{"insert into log_incasari_deb_cred_diversi (data_log, data_ch_inc, "
                       "nr_ch_inc, suma_incasata, moneda, nr_fact_zuv) values "
                       "('2026-01-01', '2026-02-01', 'INC-2024-03-000000001', 10, 'RON', 'F1'), "
                       "(now(), '2026-02-01', 'PAY-2024-03-000000001', 10, 'RON', 'F1')",
                       "PAY-2024-03-000000001",
                       "Incasarea din 01.02.2026 cu numarul PAY-2024-03-000000001 nu poate fi "
                       "importata: ar primi acelasi numar de document (Ch_INC 24-03-000000001) ca "
                       "incasarea INC-2024-03-000000001."}));

} // namespace
