/*
 * Tests the log intake function, which turns a JSON array of receipts into rows of
 * log_incasari_deb_cred_diversi. Each case calls takeIn and reads the table back through server as
 * text, so expected values are in PostgreSQL's printed form. A row whose values cannot be used is
 * still recorded, with its reasons in err_ins_zuv. Input that is not an array of objects, or not
 * valid JSON, is refused whole and records nothing.
 */
#include "SqlFixture.h"

#include "db/DbError.h"

namespace {

using LogIns = CompanyFixture;

TEST_F(LogIns, RecordsEachElementWithItsKeysInTheirColumns) {
    // The first receipt has a day-first date and a comma decimal, the second an ISO date and a
    // point decimal. Both store in the same forms, and '250,50' prints as 250.5.
    takeIn(QJsonArray{receipt(QStringLiteral("15.01.2026"), QStringLiteral("CH1"),
                              QStringLiteral("250,50"), QStringLiteral("F1")),
                      receipt(QStringLiteral("2026-01-16"), QStringLiteral("CH2"),
                              QStringLiteral("-20.25"), QStringLiteral("F2"))});
    // string_agg ordered by nr_ch_inc fixes the line order, and coalesce shows a null note as ok.
    // Each line lists the columns in the order the expected text gives them.
    EXPECT_EQ(
        server(QStringLiteral("select string_agg(concat_ws('|', data_ch_inc, nr_ch_inc, order_id, "
                              "suma_incasata, moneda, "
                              "partener_ch_inc, cont_sintetic, cont_analitic, debitor_creditor, "
                              "nr_fact_zuv, nume_fisier, "
                              "coalesce(err_ins_zuv, 'ok')), E'\\n' order by nr_ch_inc) from "
                              "log_incasari_deb_cred_diversi")),
        QStringLiteral(
            "2026-01-15|CH1|CMD-CH1|250.5|RON|Partener CH1|461|461.01|Debitor|F1|incasari.xlsx|ok\n"
            "2026-01-16|CH2|CMD-CH2|-20.25|RON|Partener "
            "CH2|461|461.01|Debitor|F2|incasari.xlsx|ok"));
    // data_log is set at intake, so both rows carry a time within the last minute.
    EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi where "
                                    "data_log > now() - interval '1 minute'")),
              QStringLiteral("2"));
}

// A date and an amount as a cell carries them, and the text PostgreSQL prints for what was stored.
struct ReadCase {
    const char* date;
    const char* amount;
    const char* storedDate;   // as PostgreSQL prints it, empty for NULL
    const char* storedAmount; // likewise
};

class LogInsReads : public CompanyFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(LogInsReads, DatesAndAmountsInTheFormsCellsCarry) {
    const ReadCase& c = GetParam();
    // The number and invoice are fixed, so only the date and the amount vary between cases.
    takeIn(QJsonArray{receipt(QString::fromUtf8(c.date), QStringLiteral("CH"),
                              QString::fromUtf8(c.amount), QStringLiteral("F1"))});
    // concat prints a null as nothing, so a value that could not be read leaves its side of the
    // bar empty.
    EXPECT_EQ(
        server(QStringLiteral(
            "select concat(data_ch_inc, '|', suma_incasata) from log_incasari_deb_cred_diversi")),
        QString::fromUtf8(c.storedDate) + QLatin1Char('|') + QString::fromUtf8(c.storedAmount));
}

// '5.2.2026 14:30:00' keeps only the day. '+1,5' and '.5' give 1.5 and 0.5. '1,2345E3' is 1.2345 ×
// 1000 = 1234.5. The no-break space around '12,5' is trimmed. A 29 February is stored only in a
// leap year. A 31 February, '1.2.3', a slashed date, '10 RON' and empty cells all store null.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogInsReads,
    ::testing::Values(ReadCase{"05.02.2026", "100", "2026-02-05", "100"},
                      ReadCase{"5.2.2026 14:30:00", "+1,5", "2026-02-05", "1.5"},
                      ReadCase{"05.02.2026 9:05", ".5", "2026-02-05", "0.5"},
                      ReadCase{"2026-02-05", "-0,01", "2026-02-05", "-0.01"},
                      ReadCase{" 2026-02-05 08:00:00 ", "1,2345E3", "2026-02-05", "1234.5"},
                      ReadCase{"05.02.2026", "\u00a012,5 ", "2026-02-05", "12.5"},
                      // Not a thousands separator: four digits after it, or four before it.
                      ReadCase{"05.02.2026", "1.2500", "2026-02-05", "1.25"},
                      ReadCase{"05.02.2026", "1234,500", "2026-02-05", "1234.5"},
                      ReadCase{"29.02.2024", "0", "2024-02-29", "0"},
                      ReadCase{"31.02.2026", "1.2.3", "", ""},
                      ReadCase{"2026/02/05", "10 RON", "", ""}, ReadCase{"", "", "", ""}));

// A receipt object, and the exact note err_ins_zuv must hold after intake.
struct ProblemCase {
    QJsonObject row;
    const char* problem;
};

class LogInsProblems : public CompanyFixture, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(LogInsProblems, ARowWithAProblemIsRecordedWithIt) {
    takeIn(QJsonArray{GetParam().row});
    // A count of one shows that the row with a problem is recorded, not refused.
    EXPECT_EQ(logCount(), 1);
    EXPECT_EQ(server(QStringLiteral("select err_ins_zuv from log_incasari_deb_cred_diversi"))
                  .toStdString(),
              GetParam().problem);
}

// Every case keeps the row and notes why. '1,250' and '-1.000' have one separator before exactly
// three digits, so each could be a thousands group or a decimal point; they are refused rather
// than guessed. '1.2500' among the read cases has four digits and passes. 1e308 and -1000000000000
// exceed 999999999999,99 in size, and '0,001' has three decimals. QString(101, 'N') is one over
// the 100 characters allowed, and with replaces moneda in a built receipt. The last case joins
// three problems of one row in a single note, in field order.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogInsProblems,
    ::testing::Values(
        ProblemCase{CompanyFixture::receipt(QStringLiteral("31.13.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("10"), QStringLiteral("F1")),
                    "Data incasarii \"31.13.2026\" nu poate fi citita."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral(""), QStringLiteral("CH1"),
                                            QStringLiteral("10"), QStringLiteral("F1")),
                    "Lipseste data incasarii."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("zece"), QStringLiteral("F1")),
                    "Suma incasata \"zece\" nu poate fi citita."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral(""), QStringLiteral("F1")),
                    "Lipseste suma incasata."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral(""),
                                            QStringLiteral("10"), QStringLiteral("F1")),
                    "Lipseste numarul incasarii."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("10"), QStringLiteral("F9")),
                    "Factura \"F9\" nu exista in ZUV."},
        // A document that is not an invoice does not count as one.
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("10"), QStringLiteral("A1")),
                    "Factura \"A1\" nu exista in ZUV."},
        // A single separator before exactly three digits may group thousands: never guessed.
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("1,250"), QStringLiteral("F1")),
                    "Suma incasata \"1,250\" poate insemna 1250 sau 1,25; scrieti-o fara separator "
                    "de mii sau cu doua zecimale."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("-1.000"), QStringLiteral("F1")),
                    "Suma incasata \"-1.000\" poate insemna -1000 sau -1; scrieti-o fara separator "
                    "de mii sau cu doua zecimale."},
        // Beyond any invoice, or finer than money.
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("1e308"), QStringLiteral("F1")),
                    "Suma incasata \"1e308\" depaseste 999999999999,99."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("-1000000000000"), QStringLiteral("F1")),
                    "Suma incasata \"-1000000000000\" depaseste 999999999999,99."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("0,001"), QStringLiteral("F1")),
                    "Suma incasata \"0,001\" are mai mult de doua zecimale."},
        // Texts are read as a person sees them: white space alone is nothing.
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral(" \u00a0"),
                                            QStringLiteral("10"), QStringLiteral("F1")),
                    "Lipseste numarul incasarii."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"),
                                            QString(101, QLatin1Char('N')), QStringLiteral("10"),
                                            QStringLiteral("F1")),
                    "Numarul incasarii are 101 de caractere; cel mult 100 sunt primite."},
        ProblemCase{CompanyFixture::with(
                        CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                                QStringLiteral("10"), QStringLiteral("F1")),
                        QStringLiteral("moneda"), QStringLiteral("EURO")),
                    "Moneda \"EURO\" are mai mult de 3 caractere."},
        // An invoice number both issued and received: which one is paid cannot be told.
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("10"), QStringLiteral("F5")),
                    "Factura \"F5\" exista si ca FactCI, si ca FactCE; nu se stie pe care o "
                    "plateste incasarea."},
        // A receipt in another currency than its invoice's, or in none, does not pay it one to one.
        ProblemCase{
            CompanyFixture::with(
                CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                        QStringLiteral("100"), QStringLiteral("F1")),
                QStringLiteral("moneda"), QStringLiteral("EUR")),
            "Moneda incasarii (EUR) nu este moneda facturii FactCI F1 din 10.01.2026 (RON)."},
        ProblemCase{CompanyFixture::with(
                        CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                                QStringLiteral("100"), QStringLiteral("F1")),
                        QStringLiteral("moneda"), QStringLiteral(" ")),
                    "Lipseste moneda incasarii."},
        // Invoices of one number and type that are not one partner's, or two of the latest date.
        ProblemCase{
            CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                    QStringLiteral("10"), QStringLiteral("F6")),
            "Factura \"F6\" exista ca FactCI la mai multi parteneri (Client A, Client B); nu "
            "se stie pe care o plateste incasarea."},
        ProblemCase{
            CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                    QStringLiteral("10"), QStringLiteral("F7")),
            "Factura \"F7\" exista de mai multe ori ca FactCI din 03.01.2026; nu se stie pe "
            "care o plateste incasarea."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                            QStringLiteral("0,00"), QStringLiteral("F1")),
                    "Suma incasata este 0."},
        // A typing error in the year.
        ProblemCase{CompanyFixture::receipt(QStringLiteral("15.03.2204"), QStringLiteral("CH1"),
                                            QStringLiteral("10"), QStringLiteral("F1")),
                    "Data incasarii 15.03.2204 este dupa ziua de azi."},
        ProblemCase{CompanyFixture::receipt(QStringLiteral("15.03.1024"), QStringLiteral("CH1"),
                                            QStringLiteral("10"), QStringLiteral("F1")),
                    "Data incasarii 15.03.1024 este inainte de 1900."},
        ProblemCase{
            CompanyFixture::receipt(QStringLiteral("x"), QStringLiteral("CH1"), QStringLiteral("y"),
                                    QStringLiteral("")),
            "Data incasarii \"x\" nu poate fi citita. Suma incasata \"y\" nu poate fi citita. "
            "Factura \"\" nu exista in ZUV."}));

TEST_F(LogIns, AReceiptAlreadyInTheLogIsNoted) {
    // The first takeIn logs CH1 clean. The second sends CH1 again, plus two CH2 rows of one day
    // written in two date forms.
    const QJsonObject row = receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                    QStringLiteral("10"), QStringLiteral("F1"));
    takeIn(QJsonArray{row});
    // The same receipt again, and twice within one array.
    takeIn(QJsonArray{row,
                      receipt(QStringLiteral("2026-02-03"), QStringLiteral("CH2"),
                              QStringLiteral("-5"), QStringLiteral("F2")),
                      receipt(QStringLiteral("03.02.2026"), QStringLiteral("CH2"),
                              QStringLiteral("-6"), QStringLiteral("F2"))});
    // All four rows are kept: duplicates are noted, not dropped.
    EXPECT_EQ(logCount(), 4);
    // Ordering by number, data_log and absolute amount puts the clean CH1 before its copy, and the
    // -5 CH2 before the -6 one. The note on the second CH2 points to the earlier one in the same
    // array, matched although their dates are written differently.
    EXPECT_EQ(
        server(QStringLiteral("select string_agg(nr_ch_inc || ':' || coalesce(err_ins_zuv, 'ok'), "
                              "' / ' order by nr_ch_inc, data_log, abs(suma_incasata)) "
                              "from log_incasari_deb_cred_diversi")),
        QStringLiteral(
            "CH1:ok / CH1:Incasarea din 01.02.2026 cu numarul CH1 exista deja in log. / "
            "CH2:ok / CH2:Incasarea din 03.02.2026 cu numarul CH2 apare mai devreme in acelasi "
            "fisier (randul 3, cu numarul CH2)."));
}

TEST_F(LogIns, AnEmptyArrayRecordsNothing) {
    // An empty array is a valid list with no elements, so intake gives no error and records no
    // row.
    takeIn(QStringLiteral("[]"));
    EXPECT_EQ(logCount(), 0);
}

// Raw JSON text, and the exact DbError message it must produce.
struct RefusalCase {
    const char* json;
    const char* message;
};

class LogInsRefusals : public CompanyFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LogInsRefusals, AreWholeAndRecordNothing) {
    // A refusal throws DbError; FAIL catches the case where takeIn returns normally.
    try {
        takeIn(QString::fromUtf8(GetParam().json));
        FAIL() << "accepted";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message().toStdString(), GetParam().message);
    }
    // No row is recorded even when an earlier element was valid, so a refusal covers the whole
    // array.
    EXPECT_EQ(logCount(), 0);
}

// An object or a bare string is not a list. A number or a nested array as element 2 is named by
// its position counted from 1. A raw control character and a cut-off text fail PostgreSQL's json
// parse, and its own message follows the prefix.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogInsRefusals,
    ::testing::Values(
        RefusalCase{"{\"dataDoc\":\"01.02.2026\"}",
                    "Datele primite trebuie sa fie o lista JSON de incasari."},
        RefusalCase{"\"text\"", "Datele primite trebuie sa fie o lista JSON de incasari."},
        RefusalCase{"[{\"nrDoc\":\"CH1\",\"nrFactZuv\":\"F1\"}, 5]",
                    "Elementul 2 al listei nu este un obiect JSON."},
        RefusalCase{"[{\"nrDoc\":\"CH1\"}, [1]]", "Elementul 2 al listei nu este un obiect JSON."},
        RefusalCase{"[{\"nrDoc\":\"a\u0001b\"}]",
                    "Datele primite nu sunt JSON valid: invalid input syntax for type json "
                    "(Character with value 0x01 must be escaped.)"},
        RefusalCase{"[{\"nrDoc\":",
                    "Datele primite nu sunt JSON valid: invalid input syntax for type json "
                    "(The input string ended unexpectedly.)"}));

TEST_F(LogIns, ControlCharactersEscapedInTheJsonArriveIntact) {
    takeIn(QStringLiteral(R"([{"nrDoc":"a\u0001b","partenerDoc":"Ana \"Ionescu\" \\ Știință"}])"));
    // The C++ literal becomes E'a\x01b' in SQL: byte 1 between a and b. 't' is how the server
    // prints true.
    EXPECT_EQ(
        server(QStringLiteral("select nr_ch_inc = E'a\\x01b' from log_incasari_deb_cred_diversi")),
        QStringLiteral("t"));
    // The quotes, the backslash and the diacritics come back unchanged.
    EXPECT_EQ(server(QStringLiteral("select partener_ch_inc from log_incasari_deb_cred_diversi")),
              QStringLiteral("Ana \"Ionescu\" \\ Știință"));
}

} // namespace
