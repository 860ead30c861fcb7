// A company database that has used more than 2^31 transactions since its oldest log rows were
// written and frozen (the sandbox's plain server is aged so at start: zuv_aged keeps two such
// receipts of invoice F1): the dry run and the intake through the real window report exactly
// the rows they recorded.
#include "db/PgQuery.h"
#include "import/u_fTalvera.h"
#include "login/u_dmCon.h"
#include "support/AnsweringFileDialogs.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"
#include "support/Sandbox.h"
#include "support/XlsxBuilder.h"
#include "ui/DateBox.h"
#include "ui/SheetPreview.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using testing_support::XlsxBuilder;

namespace {

// An inline-string cell, so the seed needs no shared-string table; the text goes in unescaped.
std::string cell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// One row of ten text cells, columns A to J, each referenced with the row number.
std::string row(int r, const std::array<std::string, 10>& texts) {
    const std::string n = std::to_string(r);
    std::string xml = "<row r=\"" + n + "\">";
    for (int c = 0; c < 10; ++c)
        xml += cell(std::string(1, static_cast<char>('A' + c)) + n,
                    texts[static_cast<std::size_t>(c)]);
    return xml + "</row>";
}

class AgedDatabase : public ::testing::Test {
protected:
    // Each test gets its own database, created from zuv_aged through the zuv_mob settings, and the
    // window then works on that database. The date filter starts in 2020, before the book's
    // February 2026 rows.
    void SetUp() override {
        // A copy keeps the frozen rows with their old transaction ids.
        testing_support::runSql(mob,
                                QStringLiteral("CREATE DATABASE %1 TEMPLATE zuv_aged").arg(name));
        dm.conZuv.setSettings(testing_support::sandboxSettingsWithoutTls(name));
        dm.glUser = QStringLiteral("ana");
        window = std::make_unique<TfTalvera>(dm);
        window->show();
        window->cxDateEditDataIncep->setDateValue(QDate(2020, 1, 1));
    }
    // The window and its connection are closed first; WITH (FORCE) ends any session that remains,
    // so the drop does not wait on one.
    void TearDown() override {
        window.reset();
        dm.conZuv.disconnect();
        testing_support::runSql(mob, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    }

    // Row 2 pays F1; row 3 pays an invoice nobody has.
    QString book() {
        // The tenth column names the invoice each row pays; F1 exists in the template, F404 does
        // not.
        const std::array<std::string, 10> header = {
            "dataDoc",  "nrDoc",         "OrderID",       "sumaIncasata", "moneda",
            "partener", "Cont sintetic", "Cont analitic", "debCred",      "Nr.fact ZUV"};
        const QString path = dir.filePath(QStringLiteral("noi.xlsx"));
        XlsxBuilder::standard(row(1, header) +
                              row(2, {"01.02.2026", "N1", "CMD", "50", "RON", "P", "461", "461.01",
                                      "Debitor", "F1"}) +
                              row(3, {"02.02.2026", "N2", "CMD", "60", "RON", "P", "461", "461.01",
                                      "Debitor", "F404"}))
            .write(path.toStdString());
        return path;
    }
    void press(QPushButton* button, const QString& file) {
        // The file dialog opened by the click answers with this name, so no dialog waits for a
        // user.
        files.setNextFileName(file);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    int logRows() {
        // Counts log rows over a fresh connection to this test's database, apart from the window's
        // own.
        return testing_support::scalar(testing_support::sandboxSettingsWithoutTls(name),
                                       QStringLiteral("select count(*) from "
                                                      "log_incasari_deb_cred_diversi"))
            .toInt();
    }

    const db::ConnectionSettings mob =
        testing_support::sandboxSettingsWithoutTls(QStringLiteral("zuv_mob"));
    // The process id keeps the database name distinct when several test processes run at once.
    const QString name = QStringLiteral("aged_%1").arg(QCoreApplication::applicationPid());
    testing_support::RecordingMessageBoxes boxes;
    testing_support::AnsweringFileDialogs files;
    QTemporaryDir dir;
    TdmCon dm{[] { return login::DeploymentConfig{}; }};
    std::unique_ptr<TfTalvera> window;
};

TEST_F(AgedDatabase, TheDryRunAndTheIntakeReportExactlyTheirRows) {
    // The server has gone more than 2^31 transactions past the frozen rows.
    ASSERT_GT(testing_support::scalar(testing_support::sandboxSettingsWithoutTls(name),
                                      QStringLiteral("select pg_current_xact_id()::text::bigint - "
                                                     "min(xmin::text::bigint) from "
                                                     "log_incasari_deb_cred_diversi"))
                  .toLongLong(),
              qint64{1} << 31);
    // Searching lists the two frozen receipts already in the log before any import.
    QTest::mouseClick(window->ButtonCauta, Qt::LeftButton);
    ASSERT_EQ(window->dsLogIncasariDebCredDiversi.recordCount(), 2);

    // The check run flags only sheet row 3, the unknown invoice, and records nothing, so the log
    // stays at 2.
    press(window->ButtonVerificareFisierExcel, book());
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(boxes.informations.size(), 1);
    EXPECT_TRUE(boxes.informations.back().contains(
        QStringLiteral("Din 2 randuri, 1 ar fi preluate cu probleme")))
        << boxes.informations.back().toStdString();
    EXPECT_EQ(window->dxSpreadSheet1->rowNotes().size(), 1u);
    EXPECT_EQ(window->dxSpreadSheet1->rowNotes().count(3), 1u) << "the row of the unknown invoice";
    EXPECT_EQ(logRows(), 2) << "nothing recorded";

    // The intake records both rows, the flagged one included, bringing the log and the list to 4.
    // Because 2 were sent and 2 recorded, the detail carries no line about sent rows.
    press(window->ButtonPreluareFisierExcel, book());
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(boxes.informations.size(), 2);
    EXPECT_EQ(boxes.informations.back(),
              QStringLiteral("Fisierul Excel a fost preluat.\nAu fost inregistrate 2 randuri din "
                             "cele 2 trimise.\n1 au probleme si nu vor fi importate pana nu sunt "
                             "corectate.\nVedeti detaliile. O preluare facuta din greseala se "
                             "anuleaza cu \"Anuleaza preluarea\", pe un rand al ei din lista."));
    ASSERT_EQ(boxes.informationDetails.size(), 2);
    EXPECT_TRUE(
        boxes.informationDetails.back().startsWith(QStringLiteral("Randul 3, incasarea N2: ")))
        << boxes.informationDetails.back().toStdString();
    EXPECT_FALSE(boxes.informationDetails.back().contains(QStringLiteral("Randuri trimise")))
        << "as many rows recorded as sent";
    EXPECT_EQ(logRows(), 4);
    EXPECT_EQ(window->dsLogIncasariDebCredDiversi.recordCount(), 4);
}

} // namespace
