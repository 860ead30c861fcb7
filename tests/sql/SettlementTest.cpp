#include "SqlFixture.h"

#include "db/DbError.h"

namespace {

// What receipts leave on the invoices they pay: noted at the intake when it goes beyond the
// invoice, and shown by the balance view with the receipts' signs.
class Settlement : public CompanyFixture {
protected:
    QString notes() const {
        return server(QStringLiteral(
            "select string_agg(nr_ch_inc || ':' || coalesce(err_ins_zuv, 'ok'), E'\\n' "
            "order by data_log, nr_ch_inc) from log_incasari_deb_cred_diversi"));
    }
    QString rest(const QString& type, const QString& nr) const {
        return server(QStringLiteral("select string_agg(rest_mon_com::text, ' ' order by data_doc) "
                                     "from view_doc_com_rest_curent where tip_doc = '%1' and "
                                     "nr_doc = '%2'")
                          .arg(type, nr));
    }
    QJsonObject paying(const QString& nr, const QString& amount, const QString& invoice) const {
        return receipt(QStringLiteral("20.01.2026"), nr, amount, invoice);
    }
};

struct OverpaymentCase {
    const char* before;  // SQL run first: documents or log rows already there, or "" for none
    const char* amounts; // the amounts of this workbook's receipts CH1, CH2, ... paying `invoice`
    const char* invoice; // F1 is a FactCI of 1000, F2 a FactCE of 500
    const char* noted;   // the receipts noted as going beyond the invoice, e.g. "CH2"
};

class Overpayments : public Settlement, public ::testing::WithParamInterface<OverpaymentCase> {};

TEST_P(Overpayments, AreNotedAgainstWhatAlreadyPaysTheInvoice) {
    const OverpaymentCase& c = GetParam();
    if (*c.before)
        scratch.run(QString::fromUtf8(c.before));
    QJsonArray rows;
    const QStringList amounts = QString::fromUtf8(c.amounts).split(QLatin1Char(' '));
    for (int i = 0; i < amounts.size(); ++i)
        rows.append(
            paying(QStringLiteral("CH%1").arg(i + 1), amounts[i], QString::fromUtf8(c.invoice)));
    takeIn(rows);
    EXPECT_EQ(
        server(QStringLiteral("select coalesce(string_agg(nr_ch_inc, ' ' order by nr_ch_inc), "
                              "'') from log_incasari_deb_cred_diversi "
                              "where err_ins_zuv like 'Incasarea ar duce restul facturii%'")),
        QString::fromUtf8(c.noted));
}

// An 800 RON receipt of F1 whose document exists, and one still waiting for its document.
#define GENERATED_800                                                                              \
    "insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, doc_platit_id, nr_ch_inc_log) "  \
    "select '2026-01-15', 'Ch_INC', 'V1', 800, 'RON', id, 'V1' from doc where nr_doc = 'F1';"
#define WAITING_800                                                                                \
    "insert into log_incasari_deb_cred_diversi (data_log, data_ch_inc, nr_ch_inc, suma_incasata, " \
    "moneda, nr_fact_zuv) values ('2026-01-16 10:00', '2026-01-15', 'V1', 800, 'RON', 'F1');"

INSTANTIATE_TEST_SUITE_P(
    Cases, Overpayments,
    ::testing::Values(
        OverpaymentCase{"", "1000", "F1", ""}, OverpaymentCase{"", "1500", "F1", "CH1"},
        // The same payment taken in twice under two numbers.
        OverpaymentCase{"", "800 800", "F1", "CH2"},
        OverpaymentCase{"", "600 400 0,01", "F1", "CH3"},
        OverpaymentCase{GENERATED_800, "800", "F1", "CH1"},
        OverpaymentCase{GENERATED_800, "200", "F1", ""},
        // A receipt of the log without problems still waiting for its document counts; one
        // whose document exists counts once.
        OverpaymentCase{WAITING_800, "800", "F1", "CH1"},
        OverpaymentCase{WAITING_800 GENERATED_800, "200", "F1", ""},
        // A noted row of the log is not a payment.
        OverpaymentCase{"insert into log_incasari_deb_cred_diversi (data_ch_inc, nr_ch_inc, "
                        "suma_incasata, moneda, nr_fact_zuv, err_ins_zuv) values "
                        "('2026-01-15', 'V1', 800, 'RON', 'F1', 'Factura gresita.')",
                        "800", "F1", ""},
        // A refund beyond what was paid.
        OverpaymentCase{"", "-200", "F1", "CH1"}, OverpaymentCase{GENERATED_800, "-200", "F1", ""},
        // A received invoice is paid by negative amounts.
        OverpaymentCase{"", "-500", "F2", ""}, OverpaymentCase{"", "-400 -101", "F2", "CH2"},
        OverpaymentCase{"", "40", "F2", "CH1"}));

TEST_F(Settlement, AConfirmedOverpaymentIsGeneratedOnceItsNoteIsCleared) {
    takeIn(QJsonArray{paying(QStringLiteral("CH1"), QStringLiteral("1500"), QStringLiteral("F1"))});
    EXPECT_EQ(notes(), QStringLiteral("CH1:Incasarea ar duce restul facturii FactCI F1 din "
                                      "10.01.2026 la -500 (valoarea facturii 1000); daca plata "
                                      "este corecta, stergeti aceasta nota si importati "
                                      "incasarea."));
    EXPECT_NE(failureOf(QDate(2026, 1, 20), QStringLiteral("CH1")), QStringLiteral("<no error>"));
    scratch.run(QStringLiteral("update log_incasari_deb_cred_diversi set err_ins_zuv = ''"));
    generateFor(QDate(2026, 1, 20), QStringLiteral("CH1"));
    EXPECT_EQ(rest(QStringLiteral("FactCI"), QStringLiteral("F1")), QStringLiteral("-500"));
}

struct BalanceCase {
    const char* invoice; // type and value of the invoice I1, dated 2026-01-10
    const char* paid;    // the receipt documents paying it, by type and amount
    const char* rest;
};

class Balances : public Settlement, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(Balances, CountReceiptsWithTheirSignsToTheCent) {
    const BalanceCase& c = GetParam();
    scratch.run(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, val_mon) "
                               "select '2026-01-10', split_part('%1', ' ', 1), 'I1', "
                               "split_part('%1', ' ', 2)::float8")
                    .arg(QString::fromUtf8(c.invoice)));
    int n = 0;
    for (const QString& p : QString::fromUtf8(c.paid).split(QLatin1Char(','), Qt::SkipEmptyParts))
        scratch.run(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, val_mon, "
                                   "doc_platit_id) select '2026-01-20', split_part('%1', ' ', 1), "
                                   "'P%2', split_part('%1', ' ', 2)::float8, id from doc "
                                   "where nr_doc = 'I1'")
                        .arg(p.trimmed())
                        .arg(++n));
    EXPECT_EQ(server(QStringLiteral(
                  "select rest_mon_com from view_doc_com_rest_curent where nr_doc = 'I1'")),
              QString::fromUtf8(c.rest));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Balances,
    ::testing::Values(BalanceCase{"FactCI 1000", "", "1000"},
                      BalanceCase{"FactCI 1000", "Ch_INC 250", "750"},
                      // A refund on a paid invoice leaves the refunded part to receive.
                      BalanceCase{"FactCI 1000", "Ch_INC 1000, Ch_PL -200", "200"},
                      // A credit note refunded.
                      BalanceCase{"FactCI -200", "Ch_PL -200", "0"},
                      BalanceCase{"FactCI 0.3", "Ch_INC 0.1, Ch_INC 0.2", "0"},
                      BalanceCase{"FactCE 500", "Ch_PL -40", "460"},
                      BalanceCase{"FactCE 500", "Ch_PL -500, Ch_INC 100", "100"}));

struct GenerationRefusal {
    const char* edit; // run on the intake's clean row CH1 (20.01.2026, 100 RON on F1) or on doc
    const char* message;
};

class GenerationRefusals : public Settlement,
                           public ::testing::WithParamInterface<GenerationRefusal> {};

// What the intake would note now, on a row edited since or an invoice added since, is refused
// by the generation too.
TEST_P(GenerationRefusals, MakeNoDocument) {
    takeIn(QJsonArray{paying(QStringLiteral("CH1"), QStringLiteral("100"), QStringLiteral("F1"))});
    scratch.run(QString::fromUtf8(GetParam().edit));
    EXPECT_EQ(failureOf(QDate(2026, 1, 20), QStringLiteral("CH1")).toStdString(),
              GetParam().message);
    EXPECT_EQ(server(QStringLiteral("select count(*) from doc where tip_doc like 'Ch%'")),
              QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GenerationRefusals,
    ::testing::Values(
        GenerationRefusal{
            "update log_incasari_deb_cred_diversi set moneda = 'EUR'",
            "Incasarea din 20.01.2026 cu numarul CH1 nu poate fi importata: Moneda "
            "incasarii (EUR) nu este moneda facturii FactCI F1 din 10.01.2026 (RON)."},
        GenerationRefusal{"update log_incasari_deb_cred_diversi set moneda = ' '",
                          "Incasarea din 20.01.2026 cu numarul CH1 nu poate fi importata: "
                          "Lipseste moneda incasarii."},
        GenerationRefusal{"update log_incasari_deb_cred_diversi set suma_incasata = 0",
                          "Incasarea din 20.01.2026 cu numarul CH1 nu poate fi importata: Suma "
                          "incasata este 0."},
        GenerationRefusal{"insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) "
                          "values ('2026-01-11', 'FactCI', 'F1', 300, 'RON', 'Alt Client')",
                          "Incasarea din 20.01.2026 cu numarul CH1 nu poate fi importata: factura "
                          "\"F1\" exista ca FactCI la mai multi parteneri (Alt Client, Client "
                          "Unu)."},
        GenerationRefusal{"insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) "
                          "values ('2026-01-10', 'FactCI', 'F1', 300, 'RON', ' client unu')",
                          "Incasarea din 20.01.2026 cu numarul CH1 nu poate fi importata: factura "
                          "\"F1\" exista de mai multe ori ca FactCI din 10.01.2026."}));

TEST_F(Settlement, ReceiptsDatedInTheFutureOrBefore1900AreRefused) {
    takeIn(QJsonArray{paying(QStringLiteral("CH1"), QStringLiteral("100"), QStringLiteral("F1"))});
    scratch.run(
        QStringLiteral("update log_incasari_deb_cred_diversi set data_ch_inc = '2204-03-15'"));
    EXPECT_EQ(failureOf(QDate(2204, 3, 15), QStringLiteral("CH1")),
              QStringLiteral("Incasarea din 15.03.2204 cu numarul CH1 nu poate fi importata: Data "
                             "incasarii 15.03.2204 este dupa ziua de azi."));
    scratch.run(
        QStringLiteral("update log_incasari_deb_cred_diversi set data_ch_inc = '1899-12-31'"));
    EXPECT_EQ(failureOf(QDate(1899, 12, 31), QStringLiteral("CH1")),
              QStringLiteral("Incasarea din 31.12.1899 cu numarul CH1 nu poate fi importata: Data "
                             "incasarii 31.12.1899 este inainte de 1900."));
}

} // namespace
