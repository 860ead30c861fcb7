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
    // The technical text of a refused connection to the relay.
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
    EXPECT_EQ(boxes.errors.front(), QStringLiteral("Serverul nu poate fi contactat. Nimic nu a "
                                                   "fost schimbat; apasati din nou \"Cauta\""));
    ASSERT_EQ(boxes.errorDetails.size(), 1);
    EXPECT_TRUE(isRefusal(boxes.errorDetails.front())) << boxes.errorDetails.front().toStdString();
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
    EXPECT_TRUE(boxes.errors.front().startsWith(QStringLiteral("Serverul nu poate fi contactat.")))
        << boxes.errors.front().toStdString();
    ASSERT_EQ(boxes.errorDetails.size(), 1);
    EXPECT_TRUE(boxes.errorDetails.front().contains(QStringLiteral("timeout expired")))
        << boxes.errorDetails.front().toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(log().isOpen());

    settings.port = relay;
    dm.conZuv.setSettings(settings);
    cauta();
    EXPECT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(log().recordCount(), 10);
}

// A relay that falls silent in the middle of the intake's call, the connection left open: the
// call ends at the call time-out (2 s here) with a message, nothing is recorded, and the server
// ends the session the client gave up on inside its transaction, so that the workbook goes in by
// another path at once instead of waiting on the abandoned session's locks.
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
                       "Nimic nu a fost inregistrat; fisierul poate fi preluat din nou."));
    EXPECT_TRUE(boxes.informations.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(logRows(), 10) << "nothing recorded";

    // The silent path stays open; the next intake goes straight to the server. It would wait on
    // the abandoned session's lock for the whole lock time-out and fail, were that session kept.
    settings.port = scratch.settings().port;
    dm.conZuv.setSettings(settings);
    takeIn(book());
    EXPECT_EQ(boxes.errors.size(), 1) << boxes.errors.back().toStdString();
    EXPECT_EQ(logRows(), 11);
    server.stop(); // the silent connections end with it
}

// The connection is cut while the intake's COMMIT is under way on the server, which then commits:
// the message says the rows may have been recorded and to list them before taking the workbook
// in again; they were.
TEST_F(ServerFault, CutDuringTheCommitSaysTheRowsMayBeRecorded) {
    cauta();
    ASSERT_EQ(log().recordCount(), 10);
    // The COMMIT waits, on the server, for a lock the test holds.
    scratch.run(QStringLiteral(
        "create function wait_at_commit() returns trigger language plpgsql as $$ begin "
        "perform pg_advisory_xact_lock(4242); return null; end $$; "
        "create constraint trigger wait_at_commit after insert on log_incasari_deb_cred_diversi "
        "deferrable initially deferred for each row execute function wait_at_commit()"));
    db::PgConnection holder(QStringLiteral("holder"), db::ConnectionMode::StayConnected,
                            scratch.settings());
    holder.execScript(QStringLiteral("select pg_advisory_lock(4242)"));
    std::atomic<bool> cut = false;
    std::thread cutter([&] {
        for (int attempt = 0; attempt < 1000 && !cut; ++attempt) {
            if (scratch.scalar(QStringLiteral(
                    "select count(*) from pg_stat_activity where datname = current_database() "
                    "and wait_event_type = 'Lock' and query = 'COMMIT'")) == QStringLiteral("1")) {
                server.stop();
                cut = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    });
    takeIn(book());
    cutter.join();
    holder.execScript(QStringLiteral("select pg_advisory_unlock(4242)"));
    ASSERT_TRUE(cut) << "the COMMIT was never seen waiting";
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(boxes.errors.front(),
              QStringLiteral("Err - Legatura cu serverul s-a pierdut. Preluarea era in curs de "
                             "confirmare: nu se stie daca randurile au fost inregistrate. Apasati "
                             "\"Cauta\" si verificati lista incasarilor inainte de a prelua "
                             "fisierul din nou."));
    EXPECT_TRUE(boxes.informations.isEmpty());
    // The server went on with the COMMIT once the lock was free.
    int rows = 0;
    for (int attempt = 0; attempt < 500 && (rows = logRows()) == 10; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(rows, 11) << "the rows were recorded, as the message allowed";
}

TEST_F(ServerFault, StoppedBetweenCautaAndTheIntake) {
    cauta();
    ASSERT_EQ(log().recordCount(), 10);
    server.stop();
    takeIn(book());
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(boxes.errors.front(),
              QStringLiteral("Err - Serverul nu poate fi contactat. Nimic nu a fost inregistrat; "
                             "fisierul poate fi preluat din nou."));
    ASSERT_EQ(boxes.errorDetails.size(), 1);
    EXPECT_TRUE(isRefusal(boxes.errorDetails.front())) << boxes.errorDetails.front().toStdString();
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
    // How many documents were made and what became of the one under way, in one sentence; the
    // technical text of the fault (the walk keeps one session: the fault ends it, or, between
    // calls, refuses the next one) behind it, each of its sentences once.
    const QString& fault = boxes.errors.front();
    EXPECT_TRUE(fault.startsWith(QStringLiteral("Au fost generate ")) &&
                (fault.contains(QStringLiteral(". Legatura cu serverul s-a pierdut. Nu se stie "
                                               "daca documentul a fost facut; verificati lista "
                                               "incasarilor inainte de a relua operatia.")) ||
                 fault.contains(QStringLiteral(". Serverul nu poate fi contactat. Nimic nu a "
                                               "fost schimbat."))))
        << fault.toStdString();
    ASSERT_EQ(boxes.errorDetails.size(), 1);
    const QString& technical = boxes.errorDetails.front();
    EXPECT_TRUE(isRefusal(technical) || technical.contains(QStringLiteral("EOF detected")) ||
                technical.contains(QStringLiteral("closed the connection")))
        << technical.toStdString();
    for (const QString& sentence : technical.split(QStringLiteral(". ")))
        EXPECT_EQ(technical.count(sentence), 1) << technical.toStdString();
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
