/*
 * Tests generating the receipt document for one logged receipt, chosen by date and number. SetUp
 * takes in five receipts, the last a repeat of the first. Each test then generates or asks for a
 * refusal, and reads back the doc table and the remainders in view_doc_com_rest_curent. The
 * parameterised cases change the log or the documents after intake, and expect a refusal and no
 * receipt document.
 */
#include "SqlFixture.h"

#include "db/DbError.h"

namespace {

class Generation : public CompanyFixture {
protected:
    void SetUp() override {
        CompanyFixture::SetUp();
        // These rows feed the tests below: a negative amount with a long number, an invoice number
        // F3 found on two dates, F9 which matches no invoice, and a second CH1 row.
        takeIn(
            QJsonArray{receipt(QStringLiteral("15.01.2026"), QStringLiteral("CH1"),
                               QStringLiteral("250"), QStringLiteral("F1")),
                       receipt(QStringLiteral("16.01.2026"), QStringLiteral("PL-0000000000000002"),
                               QStringLiteral("-40"), QStringLiteral("F2")),
                       receipt(QStringLiteral("17.01.2026"), QStringLiteral("CH3"),
                               QStringLiteral("100"), QStringLiteral("F3")),
                       receipt(QStringLiteral("18.01.2026"), QStringLiteral("CH4"),
                               QStringLiteral("10"), QStringLiteral("F9")),
                       receipt(QStringLiteral("15.01.2026"), QStringLiteral("CH1"),
                               QStringLiteral("250"), QStringLiteral("F1"))});
    }

    // Finds a document by type, number and date together, because a number alone can repeat across
    // types and dates. Returns the server's text of its remainder.
    QString rest(const QString& type, const QString& nr, const QString& date) const {
        return server(QStringLiteral("select rest_mon_com from view_doc_com_rest_curent where "
                                     "tip_doc = '%1' and nr_doc = '%2' and data_doc = '%3'")
                          .arg(type, nr, date));
    }
};

TEST_F(Generation, CreatesTheReceiptDocumentThatPaysTheInvoice) {
    // Worked balance: the invoice stands at 1000 before, and at 1000 - 250 = 750 once the 250
    // receipt is generated.
    EXPECT_EQ(rest(QStringLiteral("FactCI"), QStringLiteral("F1"), QStringLiteral("2026-01-10")),
              QStringLiteral("1000"));
    generateFor(QDate(2026, 1, 15), QStringLiteral("CH1"), QStringLiteral("ana"));
    // The self-join on doc_platit_id checks that the new document points at the invoice it pays.
    // concat_ws prints all its fields as one line.
    EXPECT_EQ(server(QStringLiteral(
                  "select concat_ws('|', r.data_doc, r.tip_doc, r.nr_doc, r.val_mon, r.moneda, "
                  "r.partener, r.emitent, f.tip_doc, f.nr_doc) "
                  "from doc r join doc f on f.id = r.doc_platit_id where r.tip_doc like 'Ch%'")),
              QStringLiteral("2026-01-15|Ch_INC|CH1|250|RON|Client Unu|ana|FactCI|F1"));
    EXPECT_EQ(rest(QStringLiteral("FactCI"), QStringLiteral("F1"), QStringLiteral("2026-01-10")),
              QStringLiteral("750"));
}

TEST_F(Generation, ANegativeAmountGivesAPaymentNumberedByTheLast15Characters) {
    // PL-0000000000000002 has 19 characters; dropping the first four leaves the 15 of the expected
    // number 000000000000002. The negative amount gives a Ch_PL rather than a Ch_INC.
    generateFor(QDate(2026, 1, 16), QStringLiteral("PL-0000000000000002"));
    EXPECT_EQ(
        server(QStringLiteral(
            "select tip_doc || ' ' || nr_doc || ' ' || val_mon from doc where tip_doc like 'Ch%'")),
        QStringLiteral("Ch_PL 000000000000002 -40"));
    EXPECT_EQ(rest(QStringLiteral("FactCE"), QStringLiteral("F2"), QStringLiteral("2026-01-12")),
              QStringLiteral("460"));
}

TEST_F(Generation, PaysTheLatestDatedInvoiceOfItsNumber) {
    generateFor(QDate(2026, 1, 17), QStringLiteral("CH3"));
    // Both F3 invoices are read: only the later one takes the 100, and the earlier keeps its own
    // remainder.
    EXPECT_EQ(rest(QStringLiteral("FactCI"), QStringLiteral("F3"), QStringLiteral("2026-01-20")),
              QStringLiteral("200"));
    EXPECT_EQ(rest(QStringLiteral("FactCI"), QStringLiteral("F3"), QStringLiteral("2025-12-01")),
              QStringLiteral("70"));
}

TEST_F(Generation, RefusesWhatCannotBeGenerated) {
    // CH404 was never taken in. CH4 was logged with a problem, and generation repeats that problem
    // after its own prefix.
    EXPECT_EQ(failureOf(QDate(2026, 1, 15), QStringLiteral("CH404")),
              QStringLiteral("Incasarea din 15.01.2026 cu numarul CH404 nu exista in log."));
    EXPECT_EQ(failureOf(QDate(2026, 1, 18), QStringLiteral("CH4")),
              QStringLiteral(
                  "Incasarea din 18.01.2026 cu numarul CH4 are probleme si nu poate fi importata: "
                  "Factura \"F9\" nu exista in ZUV."));
    // A default-constructed QDate is null, and the refusal is the one for a missing date.
    EXPECT_EQ(failureOf(QDate(), QStringLiteral("CH1")),
              QStringLiteral("Data si numarul incasarii sunt obligatorii."));

    // CH1 is logged twice; the clean row is generated once, then the document exists.
    generateFor(QDate(2026, 1, 15), QStringLiteral("CH1"));
    // The second try finds the existing document. One receipt document and the unchanged 750 show
    // that the logged copy did not pay F1 again.
    EXPECT_EQ(failureOf(QDate(2026, 1, 15), QStringLiteral("CH1")),
              QStringLiteral("Incasarea din 15.01.2026 cu numarul CH1 este deja importata "
                             "(documentul Ch_INC CH1)."));
    EXPECT_EQ(server(QStringLiteral("select count(*) from doc where tip_doc like 'Ch%'")),
              QStringLiteral("1"));
    EXPECT_EQ(rest(QStringLiteral("FactCI"), QStringLiteral("F1"), QStringLiteral("2026-01-10")),
              QStringLiteral("750"));
}

// One change made after intake, and the exact message that generation must then give.
struct EditCase {
    const char* edit; // SQL run on the clean log row of CH1 (or on the documents) after its intake
    const char* message;
};

class GenerationAfterAnEdit : public Generation, public ::testing::WithParamInterface<EditCase> {};

// A log row edited after its intake, or an invoice added since, is checked again: no document of a
// wrong amount, and none that pays no invoice or one of two.
TEST_P(GenerationAfterAnEdit, RefusesAndMakesNoDocument) {
    // CH1 has no document yet, so these changes go through, and generation has to check the row
    // again itself.
    scratch.run(QString::fromUtf8(GetParam().edit));
    EXPECT_EQ(failureOf(QDate(2026, 1, 15), QStringLiteral("CH1")).toStdString(),
              GetParam().message);
    // Besides there being no document, every invoice must still have a non-null remainder in the
    // view, even after a 1e308 or NaN amount was written to the log.
    EXPECT_EQ(server(QStringLiteral("select count(*) from doc where tip_doc like 'Ch%'")),
              QStringLiteral("0"));
    // The balances stay readable.
    EXPECT_EQ(
        server(QStringLiteral(
            "select count(*) from view_doc_com_rest_curent where rest_mon_com is not null")),
        server(QStringLiteral("select count(*) from doc where tip_doc in ('FactCI', 'FactCE')")));
}

// The cases are: an amount past the limit, NaN, no amount, a four-letter currency, an invoice that
// matches nothing, and a FactCE F1 that makes F1 name two invoices. The updates have no WHERE, so
// they change every log row, including CH1's clean one.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenerationAfterAnEdit,
    ::testing::Values(EditCase{"update log_incasari_deb_cred_diversi set suma_incasata = 1e308",
                               "Incasarea din 15.01.2026 cu numarul CH1 nu poate fi importata: "
                               "Suma incasata \"1e+308\" depaseste 999999999999,99."},
                      EditCase{"update log_incasari_deb_cred_diversi set suma_incasata = 'NaN'",
                               "Incasarea din 15.01.2026 cu numarul CH1 nu poate fi importata: "
                               "Suma incasata \"NaN\" depaseste 999999999999,99."},
                      EditCase{"update log_incasari_deb_cred_diversi set suma_incasata = null",
                               "Incasarea din 15.01.2026 cu numarul CH1 nu poate fi importata: "
                               "Lipseste suma incasata."},
                      EditCase{"update log_incasari_deb_cred_diversi set moneda = 'EURO'",
                               "Incasarea din 15.01.2026 cu numarul CH1 nu poate fi importata: "
                               "Moneda \"EURO\" are mai mult de 3 caractere."},
                      EditCase{"update log_incasari_deb_cred_diversi set nr_fact_zuv = 'F9'",
                               "Incasarea din 15.01.2026 cu numarul CH1 nu poate fi importata: "
                               "factura \"F9\" nu exista in ZUV."},
                      EditCase{"insert into doc (data_doc, tip_doc, nr_doc, val_mon) values "
                               "('2026-01-11', 'FactCE', 'F1', 5)",
                               "Incasarea din 15.01.2026 cu numarul CH1 nu poate fi importata: "
                               "factura \"F1\" este ambigua "
                               "(FactCI F1 din 10.01.2026 si FactCE F1 din 11.01.2026)."}));

} // namespace
