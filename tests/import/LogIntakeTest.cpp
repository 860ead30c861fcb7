// The intake's and the generation's server halves, against the sandbox, without a window.
#include "TenReceipts.h"

#include "db/DbError.h"
#include "db/PgConnection.h"
#include "import/LogIntake.h"
#include "import/ReceiptGeneration.h"
#include "intake/WorkbookIntake.h"
#include "intake/WorkbookLayout.h"
#include "sheet/WorkbookReader.h"
#include "support/Sandbox.h"
#include "support/XlsxBuilder.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <vector>

using receipts::LogIntake;
using testing_support::ScratchDatabase;
using testing_support::XlsxBuilder;

namespace {

std::string cell(std::uint32_t column, std::uint32_t row, const std::string& text) {
    return "<c r=\"" + sheet::cellName(column, row) +
           "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

std::string row(std::uint32_t number, const std::array<std::string, 10>& texts) {
    std::string xml = "<row r=\"" + std::to_string(number) + "\">";
    for (std::uint32_t c = 1; c <= 10; ++c)
        xml += cell(c, number, texts[c - 1]);
    return xml + "</row>";
}

const std::array<std::string, 10> header = {
    "dataDoc",  "nrDoc",         "OrderID",       "sumaIncasata", "moneda",
    "partener", "Cont sintetic", "Cont analitic", "debCred",      "Nr.fact ZUV"};

std::array<std::string, 10> receipt(const std::string& nr, const std::string& amount,
                                    const std::string& invoice) {
    return {"01.02.2026", nr,    "CMD-" + nr, amount,    "RON",
            "Client",     "461", "461.01",    "Debitor", invoice};
}

class ServerIntake : public ::testing::Test {
protected:
    // Invoice F1 of 1000 RON is seeded so that a receipt paying F1 finds its invoice, while one
    // paying F404 finds none and gets a problem noted.
    void SetUp() override {
        scratch.run(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, "
                                   "partener) values ('2026-01-10', 'FactCI', 'F1', 1000, 'RON', "
                                   "'Client')"));
    }

    // Each call writes the workbook under the same name in the temporary folder, replacing the
    // last one, and reads back its active sheet with the given date, time, separator and AM/PM
    // settings.
    sheet::Sheet workbook(const std::string& rows) {
        const std::string path = dir.filePath(QStringLiteral("incasari.xlsx")).toStdString();
        XlsxBuilder::standard(rows).write(path);
        return sheet::readActiveSheet(path, {"%d.%m.%Y", "%H:%M:%S", ",", "AM", "PM"});
    }
    // Row 3 pays an invoice nobody has: recorded with its problem noted.
    sheet::Sheet twoReceipts() {
        return workbook(row(1, header) + row(2, receipt("CH1", "100", "F1")) +
                        row(3, receipt("CH2", "50", "F404")));
    }
    // Counts through the scratch database's own access rather than through the connection under
    // test, so the count does not depend on that connection's state.
    int logged() const {
        return scratch.scalar(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi"))
            .toInt();
    }

    QTemporaryDir dir;
    ScratchDatabase scratch;
    // Members are built in declaration order: scratch must exist before its settings feed the
    // connection, and the connection before the intake built on it.
    db::PgConnection connection{QStringLiteral("conZuv"), db::ConnectionMode::PerRequest,
                                scratch.settings()};
    LogIntake intake{connection};
    const QDate listed{2020, 1, 1}; // the listing's start: it shows every row of the workbook
};

TEST_F(ServerIntake, KeepsOrThrowsAwayWhatItReportsTheSame) {
    // Discard runs first, so the Keep pass starts from an empty log, and the final string_agg sees
    // only the Keep pass's rows.
    for (const auto outcome : {LogIntake::Outcome::Discard, LogIntake::Outcome::Keep}) {
        SCOPED_TRACE(outcome == LogIntake::Outcome::Keep ? "keep" : "dry run");
        const receipts::IntakeReport report =
            intake.take(twoReceipts(), QStringLiteral("incasari.xlsx"), outcome, listed);
        // Both rows are sent and both recorded, yet only one comes back in recorded: the row with
        // nothing to show is counted but not listed.
        EXPECT_EQ(report.sentRows, 2u);
        EXPECT_EQ(report.recordedRows, 2u);
        EXPECT_EQ(report.unplacedRows, 0u);
        // Only the row to show is kept: the problem row, tied to its own workbook row.
        ASSERT_EQ(report.recorded.size(), 1u);
        EXPECT_EQ(report.recorded[0].nr, QStringLiteral("CH2"));
        EXPECT_EQ(report.recorded[0].sheetRow, 3u);
        EXPECT_FALSE(report.recorded[0].problem.isEmpty());
        // A dry run leaves 0 rows in the log and a kept run leaves 2; this holds only because the
        // Discard pass left nothing behind.
        EXPECT_EQ(logged(), outcome == LogIntake::Outcome::Keep ? 2 : 0);
    }
    // Exactly two names come back, one per kept row, each carrying the name of the file they came
    // from.
    EXPECT_EQ(scratch.scalar(QStringLiteral(
                  "select string_agg(nume_fisier, ',') from log_incasari_deb_cred_diversi")),
              QStringLiteral("incasari.xlsx,incasari.xlsx"));
}

TEST_F(ServerIntake, AWorkbookOfTheWrongShapeSendsNothing) {
    // Index 4 is the fifth header, moneda, so the error is expected at column 5 (E) of row 1.
    std::array<std::string, 10> wrong = header;
    wrong[4] = "valuta";
    try {
        intake.take(workbook(row(1, wrong) + row(2, receipt("CH1", "100", "F1"))),
                    QStringLiteral("incasari.xlsx"), LogIntake::Outcome::Keep, listed);
        FAIL() << "taken in";
    } catch (const intake::IntakeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral(" Coloana E din fisier trebuie sa se numeasca "
                                              "\"moneda\""));
        EXPECT_EQ(e.column(), 5u);
        EXPECT_EQ(e.row(), 1u);
    }
    // The shape is checked before anything reaches the server, so the log stays empty.
    EXPECT_EQ(logged(), 0);
}

TEST_F(ServerIntake, ARefusalOfTheServerKeepsNothing) {
    // The trigger refuses only CH2. CH1 goes in first within the same call, so a log count of 0
    // afterwards shows the whole intake is undone together.
    scratch.run(
        QStringLiteral("create function refuse_all() returns trigger language plpgsql as $$ begin "
                       "if new.nr_ch_inc = 'CH2' then raise exception 'Refuzat de server'; end if; "
                       "return new; end $$; "
                       "create trigger refuse before insert on log_incasari_deb_cred_diversi "
                       "for each row execute function refuse_all()"));
    try {
        intake.take(twoReceipts(), QStringLiteral("incasari.xlsx"), LogIntake::Outcome::Keep,
                    listed);
        FAIL() << "taken in";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Refuzat de server"));
    }
    EXPECT_EQ(logged(), 0);
    // The connection is usable again: the refused transaction is over.
    scratch.run(QStringLiteral("drop trigger refuse on log_incasari_deb_cred_diversi"));
    EXPECT_EQ(
        intake
            .take(twoReceipts(), QStringLiteral("incasari.xlsx"), LogIntake::Outcome::Keep, listed)
            .recordedRows,
        2u);
}

TEST_F(ServerIntake, ReportsItsPhasesInOrder) {
    std::vector<LogIntake::Phase> phases;
    // The listener is set on the class, not on this intake object, so it is shared. It is cleared
    // below because the lambda captures the local phases vector by reference.
    LogIntake::setPhaseListener([&](LogIntake::Phase phase, qint64 ms) {
        EXPECT_GE(ms, 0);
        phases.push_back(phase);
    });
    intake.take(twoReceipts(), QStringLiteral("incasari.xlsx"), LogIntake::Outcome::Discard,
                listed);
    LogIntake::setPhaseListener({});
    // Even a dry run passes through both phases, Payload before Call, each reported once.
    EXPECT_EQ(phases, (std::vector{LogIntake::Phase::Payload, LogIntake::Phase::Call}));
}

// The layout's table against the server: every column it names is the log's, and each text it
// says is kept as sent comes back from that column as it went.
TEST_F(ServerIntake, TheLayoutTableIsTheLogs) {
    // Collects every log column the layout names, plus the file-name column; each must appear
    // exactly once among the log table's columns on the server.
    QStringList named;
    for (const intake::LayoutColumn& column : intake::workbookLayout)
        named << QString::fromLatin1(column.logColumn);
    named << QString::fromLatin1(intake::fileNameLogColumn);
    for (const QString& column : named)
        EXPECT_EQ(scratch.scalar(QStringLiteral("select count(*) from information_schema.columns "
                                                "where table_name = "
                                                "'log_incasari_deb_cred_diversi' and "
                                                "column_name = '%1'")
                                     .arg(column)),
                  QStringLiteral("1"))
            << column.toStdString();

    // Each text differs from the others, so a column stored into the wrong field shows up as a
    // mismatch on that column.
    const std::array<std::string, 10> texts = {"01.02.2026", "CH B",       "Ord C",  "100",
                                               "RON",        "Partener F", "Cont G", "Analitic H",
                                               "Debitor I",  "F1"};
    intake.take(workbook(row(1, header) + row(2, texts)), QStringLiteral("carte.xlsx"),
                LogIntake::Outcome::Keep, listed);
    // Only columns marked keptAsSent are compared; the others are not checked here. column.column
    // counts from 1, hence the minus one.
    for (const intake::LayoutColumn& column : intake::workbookLayout) {
        if (!column.keptAsSent)
            continue;
        EXPECT_EQ(scratch.scalar(QStringLiteral("select %1 from log_incasari_deb_cred_diversi")
                                     .arg(QLatin1String(column.logColumn))),
                  QString::fromStdString(texts[column.column - 1]))
            << column.jsonKey;
    }
    EXPECT_EQ(scratch.scalar(QStringLiteral("select %1 from log_incasari_deb_cred_diversi")
                                 .arg(QLatin1String(intake::fileNameLogColumn))),
              QStringLiteral("carte.xlsx"));
}

class GenerationWalkOver : public ::testing::Test {
protected:
    void SetUp() override { scratch.run(tenReceiptsSql()); }

    // R01..R05 as the log holds them; R02 imported.
    std::vector<receipts::LoggedReceipt> receipts() const {
        // Receipt n is dated n days before today; the third field is true only for R02, marking it
        // as imported, and no problem is noted.
        std::vector<receipts::LoggedReceipt> list;
        for (int n = 1; n <= 5; ++n)
            list.push_back({QDate::currentDate().addDays(-n), QStringLiteral("R0%1").arg(n), n == 2,
                            QString()});
        return list;
    }
    QString documents() const {
        // Ordering by id gives the order in which the documents were made; coalesce turns "no
        // documents" into an empty string instead of NULL.
        return scratch.scalar(QStringLiteral("select coalesce(string_agg(nr_doc, ',' order by "
                                             "id), '') from doc where tip_doc like 'Ch%'"));
    }

    ScratchDatabase scratch;
    db::PgConnection connection{QStringLiteral("conZuv"), db::ConnectionMode::PerRequest,
                                scratch.settings()};
    receipts::ReceiptGeneration generation{connection};
};

TEST_F(GenerationWalkOver, GeneratesWhatIsNotImportedInOrderAndCountsTheWalk) {
    // R02's document is made before the walk, so it comes first by id and the walk must not make
    // it again.
    scratch.run(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, "
                               "partener) select data_ch_inc, 'Ch_INC', nr_ch_inc, suma_incasata, "
                               "'RON', 'x' from log_incasari_deb_cred_diversi where nr_ch_inc = "
                               "'R02'"));
    std::vector<std::size_t> reached;
    std::vector<std::size_t> generated;
    receipts::GenerationWalk walk;
    // reached gets the list index of each receipt, the imported one included; returning true lets
    // the walk go on.
    walk.reached = [&](std::size_t k) {
        reached.push_back(k);
        return true;
    };
    // generated gets how many places have been walked after each new document. With R02 skipped,
    // the values go 1, 3, 4, 5: after R01, R03, R04 and R05.
    walk.generated = [&](std::size_t walked) { generated.push_back(walked); };
    generation.generateAll(QStringLiteral("ana"), receipts(), walk);
    EXPECT_EQ(reached, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(generated, (std::vector<std::size_t>{1, 3, 4, 5}));
    EXPECT_EQ(documents(), QStringLiteral("R02,R01,R03,R04,R05"));
}

// A receipt the server noted a problem of is passed over, not sent (the server would refuse it and
// stop the walk there at every press); its place comes back.
TEST_F(GenerationWalkOver, PassesOverTheReceiptsWithAProblemNoted) {
    std::vector<receipts::LoggedReceipt> list = receipts();
    // The problem is noted in both the list and the log. The walk returns the passed-over indexes
    // {0, 3}, and only R03 and R05 get documents (R02 is already imported).
    list[0].problem = QStringLiteral("Problema.");
    list[3].problem = QStringLiteral("Alta problema.");
    scratch.run(QStringLiteral("update log_incasari_deb_cred_diversi set err_ins_zuv = "
                               "'Problema.' where nr_ch_inc in ('R01', 'R04')"));
    EXPECT_EQ(generation.generateAll(QStringLiteral("ana"), list, {}),
              (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(documents(), QStringLiteral("R03,R05"));
    const receipts::PassedOver said = receipts::passedOverMessage(list, {0, 3});
    EXPECT_TRUE(said.text.startsWith(QStringLiteral("2 incasari au probleme si nu au fost "
                                                    "importate: incasarea din ")))
        << said.text.toStdString();
    EXPECT_TRUE(said.text.contains(QStringLiteral(" cu numarul R01, incasarea din ")));
    // details holds one line per passed-over receipt: two here.
    EXPECT_EQ(said.details.split(QLatin1Char('\n')).size(), 2);
    EXPECT_TRUE(said.details.endsWith(QStringLiteral(" cu numarul R04: Alta problema.")));
    // A receipt without a date or a number is named by its place in the list.
    list[3].nr = QStringLiteral("  ");
    EXPECT_EQ(receipts::passedOverMessage(list, {3}).text,
              QStringLiteral("O incasare are probleme si nu a fost importata: randul 4 din "
                             "lista. Corectati-le in lista, stergeti nota problemei si "
                             "importati-le din nou."));
}

TEST_F(GenerationWalkOver, StopsWhereItIsToldAndKeepsWhatItMade) {
    receipts::GenerationWalk walk;
    // At k = 3 the callback returns false, so the walk stops before R04. R01 and R03 have been
    // made by then, and R02 was already imported.
    walk.reached = [](std::size_t k) { return k < 3; };
    generation.generateAll(QStringLiteral("ana"), receipts(), walk);
    EXPECT_EQ(documents(), QStringLiteral("R01,R03"));
}

TEST_F(GenerationWalkOver, AFailedCallEndsTheWalkAndKeepsWhatWasMadeBefore) {
    std::vector<receipts::LoggedReceipt> list = receipts();
    // Index 2 now names R99. The walk makes R01, skips R02 as imported, then the call for R99
    // throws DbError, ending the walk there.
    list[2].nr = QStringLiteral("R99"); // no such receipt in the log
    try {
        generation.generateAll(QStringLiteral("ana"), list, {});
        FAIL() << "the walk went through";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // R01's document, made before the failure, stays.
    EXPECT_EQ(documents(), QStringLiteral("R01"));
}

} // namespace
