// The company server goes away at each stage of the window's work (a relay stands for it and is
// stopped): each attempt shows the database layer's message, nothing is half-recorded, and the
// next attempt works once the server is back.
#include "TenReceipts.h"

#include "db/PgConnection.h"
#include "db/PgQuery.h"
#include "import/u_fTalvera.h"
#include "login/u_dmCon.h"
#include "support/AnsweringFileDialogs.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"
#include "support/Sandbox.h"
#include "support/SilentServer.h"
#include "support/TcpProxy.h"
#include "support/XlsxBuilder.h"
#include "ui/DateBox.h"
#include "ui/GridView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using testing_support::ScratchDatabase;
using testing_support::XlsxBuilder;

namespace {

class ServerFault : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.run(tenReceiptsSql());
        db::ConnectionSettings relayed = scratch.settings();
        relayed.port = server.port();
        dm.conZuv.setSettings(relayed);
        dm.glUser = QStringLiteral("ana");
        window = std::make_unique<TfTalvera>(dm);
        window->show();
        window->cxDateEditDataIncep->setDateValue(QDate(2020, 1, 1));
    }

    void cauta() { QTest::mouseClick(window->ButtonCauta, Qt::LeftButton); }
    void takeIn(const QString& file) {
        files.setNextFileName(file);
        QTest::mouseClick(window->ButtonPreluareFisierExcel, Qt::LeftButton);
    }
    QString book() {
        const char* names[10] = {"dataDoc", "nrDoc",      "OrderID",       "sumaIncasata",
                                 "moneda",  "partener",   "Cont sintetic", "Cont analitic",
                                 "debCred", "Nr.fact ZUV"};
        const char* values[10] = {"01.02.2026", "CH-NOU", "CMD",    "5",       "RON",
                                  "Gama",       "461",    "461.01", "Debitor", "F1"};
        std::string rows;
        for (int r = 1; r <= 2; ++r) {
            rows += "<row r=\"" + std::to_string(r) + "\">";
            for (int c = 0; c < 10; ++c)
                rows += "<c r=\"" + std::string(1, static_cast<char>('A' + c)) + std::to_string(r) +
                        "\" t=\"inlineStr\"><is><t>" + (r == 1 ? names[c] : values[c]) +
                        "</t></is></c>";
            rows += "</row>";
        }
        const QString path = dir.filePath(QStringLiteral("incasari.xlsx"));
        XlsxBuilder::standard(rows).write(path.toStdString());
        return path;
    }
    int logRows() {
        return scratch.scalar(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi"))
            .toInt();
    }
    int documentCount() {
        return scratch.scalar(QStringLiteral("select count(*) from doc where tip_doc like 'Ch%'"))
            .toInt();
    }
    db::PgQuery& log() { return window->dsLogIncasariDebCredDiversi; }
    // The message a refused connection to the relay shows.
    bool isRefusal(const QString& message) const {
        return message.contains(QStringLiteral("port %1 failed").arg(server.port())) &&
               message.contains(QStringLiteral("refused"));
    }

    testing_support::RecordingMessageBoxes boxes;
    testing_support::AnsweringFileDialogs files;
    QTemporaryDir dir;
    ScratchDatabase scratch;
    testing_support::TcpProxy server{scratch.settings().host.toStdString(),
                                     scratch.settings().effectivePort()};
    TdmCon dm{[] { return login::DeploymentConfig{}; }};
    std::unique_ptr<TfTalvera> window;
};

TEST_F(ServerFault, StoppedBeforeCauta) {
    server.stop();
    cauta();
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(isRefusal(boxes.errors.front())) << boxes.errors.front().toStdString();
    EXPECT_EQ(log().recordCount(), 0);

    server.start();
    cauta();
    EXPECT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(log().recordCount(), 10);
}

// A server that takes the connection and never answers: "Cauta" ends at the connection
// time-out (the module's 15 s, shortened here) with the database layer's message, the busy
// cursor is gone, and the window lists once a server answers again.
TEST_F(ServerFault, ASilentServerEndsAtTheTimeOutAndTheWindowGoesOn) {
    const testing_support::SilentServer silent;
    db::ConnectionSettings settings = dm.conZuv.settings();
    const int relay = settings.port;
    settings.port = silent.port();
    settings.connectTimeoutSeconds = 2;
    dm.conZuv.setSettings(settings);
    QElapsedTimer clock;
    clock.start();
    cauta();
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.front().contains(QStringLiteral("timeout expired")))
        << boxes.errors.front().toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(log().isOpen());

    settings.port = relay;
    dm.conZuv.setSettings(settings);
    cauta();
    EXPECT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(log().recordCount(), 10);
}

// A relay that falls silent in the middle of the intake's call, the connection left open: the
// call ends at the call time-out (2 s here) with a message, nothing is recorded, and the workbook
// goes in once the path works again.
TEST_F(ServerFault, ASilentRelayEndsTheIntakeAtTheCallTimeOut) {
    db::ConnectionSettings settings = dm.conZuv.settings();
    settings.callTimeoutSeconds = 2;
    dm.conZuv.setSettings(settings);
    cauta();
    ASSERT_EQ(log().recordCount(), 10);
    // The call is made to wait in the server (another session holds the intake's lock); once it
    // is seen waiting, the relay falls silent.
    db::PgConnection holder(QStringLiteral("holder"), db::ConnectionMode::StayConnected,
                            scratch.settings());
    holder.execScript(QStringLiteral(
        "begin; select pg_advisory_xact_lock(hashtext('o_incasari_deb_cred_diversi_log_ins'))"));
    std::atomic<bool> silenced = false;
    std::thread watcher([&] {
        for (int attempt = 0; attempt < 1000 && !silenced; ++attempt) {
            if (scratch.scalar(QStringLiteral(
                    "select count(*) from pg_stat_activity where datname = current_database() "
                    "and wait_event_type = 'Lock' and query like "
                    "'%o_incasari_deb_cred_diversi_log_ins%'")) == QStringLiteral("1")) {
                server.silenceAfter(0);
                silenced = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    });
    takeIn(book());
    watcher.join();
    holder.execScript(QStringLiteral("rollback"));
    ASSERT_TRUE(silenced) << "the call was never seen waiting";
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(
        boxes.errors.front(),
        QStringLiteral("Err - Serverul nu a raspuns in 2 de secunde; legatura a fost inchisa. "
                       "Verificati lista incasarilor inainte de a relua operatia."));
    EXPECT_TRUE(boxes.informations.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    server.stop(); // the silent connections end with it
    EXPECT_EQ(logRows(), 10) << "nothing recorded";

    server.silenceAfter(UINT64_MAX);
    server.start();
    takeIn(book());
    EXPECT_EQ(boxes.errors.size(), 1) << boxes.errors.back().toStdString();
    EXPECT_EQ(logRows(), 11);
}

TEST_F(ServerFault, StoppedBetweenCautaAndTheIntake) {
    cauta();
    ASSERT_EQ(log().recordCount(), 10);
    server.stop();
    takeIn(book());
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(isRefusal(boxes.errors.front())) << boxes.errors.front().toStdString();
    EXPECT_EQ(logRows(), 10) << "nothing recorded";
    EXPECT_TRUE(boxes.informations.isEmpty());

    server.start();
    takeIn(book());
    EXPECT_EQ(boxes.errors.size(), 1) << boxes.errors.back().toStdString();
    EXPECT_EQ(logRows(), 11);
    EXPECT_EQ(log().recordCount(), 11) << "listed again after the intake";
}

TEST_F(ServerFault, StoppedDuringTheAllRowsGeneration) {
    cauta();
    // The server goes away once two receipts have their documents, between two calls.
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (documentCount() >= 2) {
            server.stop();
            stopper.stop();
        }
    });
    stopper.start(0);
    QTest::mouseClick(window->ButtonImportaToateIncasarile, Qt::LeftButton);
    const int made = documentCount();
    EXPECT_GE(made, 2);
    EXPECT_LT(made, 10) << "the walk stopped at the fault";
    ASSERT_EQ(boxes.errors.size(), 1);
    // The walk keeps one session: the fault ends it (or, between calls, refuses the next one).
    const QString& fault = boxes.errors.front();
    EXPECT_TRUE(isRefusal(fault) || fault.contains(QStringLiteral("EOF detected")) ||
                fault.contains(QStringLiteral("closed the connection")))
        << fault.toStdString();
    // The documents made before the fault are whole: each pays its receipt's invoice.
    EXPECT_EQ(scratch.scalar(
                  QStringLiteral("select count(*) from doc r join doc f on f.id = r.doc_platit_id "
                                 "where r.tip_doc like 'Ch%' and f.tip_doc = 'FactCI'")),
              QString::number(made));

    server.start();
    cauta();
    int without = -1;
    for (int r = 0; r < log().recordCount() && without < 0; ++r) {
        if (log().value(r, QStringLiteral("nr_ch")).isNull())
            without = r;
    }
    ASSERT_GE(without, 0);
    window->cxGrid1->setCurrentModelRow(without);
    QTest::mouseClick(window->ButtonImportaIncasarea, Qt::LeftButton);
    EXPECT_EQ(boxes.errors.size(), 1) << boxes.errors.back().toStdString();
    EXPECT_EQ(documentCount(), made + 1);
}

} // namespace
