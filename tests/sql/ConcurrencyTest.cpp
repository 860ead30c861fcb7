#include "SqlFixture.h"

#include "db/DbError.h"

#include <QThread>

#include <array>
#include <atomic>
#include <thread>

namespace {

// Two sessions, as two users would run them, made to collide: a third session holds the lock the
// function takes, both calls start and wait on it, then it is released.
class Concurrency : public CompanyFixture {
protected:
    // Runs `call` in two threads, each on a connection of its own, while `lockSql` is held by a
    // third session; returns the two outcomes ("" for success, else the error message).
    // `setup[i]`, when given, is run first in session i (its settings).
    std::pair<QString, QString> collide(const QString& lockSql, const QString& unlockSql,
                                        const std::function<void(db::PgFunctionCall&)>& call,
                                        const std::array<QString, 2>& setup = {}) {
        db::PgConnection holder(QStringLiteral("holder"), db::ConnectionMode::StayConnected,
                                scratch.settings());
        holder.execScript(lockSql);
        std::atomic<int> started{0};
        QString outcomes[2];
        std::thread sessions[2];
        for (int i = 0; i < 2; ++i) {
            sessions[i] = std::thread([&, i] {
                db::PgConnection connection(QStringLiteral("session"),
                                            db::ConnectionMode::StayConnected, scratch.settings());
                db::PgFunctionCall function(connection, QStringLiteral("f"));
                try {
                    connection.exec(QStringLiteral("select 1"),
                                    {}); // connected before the race starts
                    if (!setup[i].isEmpty())
                        connection.execScript(setup[i]);
                    ++started;
                    call(function);
                } catch (const db::DbError& e) {
                    outcomes[i] = e.message();
                }
            });
        }
        while (started < 2)
            QThread::msleep(10);
        // Both are about to call, or already waiting on the lock: wait until the server shows both
        // waiting (however slow the machine), so that the race is real.
        for (int attempt = 0; attempt < 1000 && waitingSessions() < 2; ++attempt)
            QThread::msleep(10);
        EXPECT_EQ(waitingSessions(), 2) << "both calls should be waiting on the lock";
        holder.execScript(unlockSql);
        for (std::thread& t : sessions)
            t.join();
        return {outcomes[0], outcomes[1]};
    }

    static QString twoReceipts() {
        return QString::fromUtf8(
            QJsonDocument(QJsonArray{receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                                             QStringLiteral("10"), QStringLiteral("F1")),
                                     receipt(QStringLiteral("02.02.2026"), QStringLiteral("CH2"),
                                             QStringLiteral("-20"), QStringLiteral("F2"))})
                .toJson(QJsonDocument::Compact));
    }

    // The same payload taken in by two sessions (with `setup` run in each first) at once.
    std::pair<QString, QString> takeInTwiceAtOnce(const QString& json, const QString& setup = {}) {
        return collide(
            QStringLiteral(
                "select pg_advisory_lock(hashtext('o_incasari_deb_cred_diversi_log_ins'))"),
            QStringLiteral(
                "select pg_advisory_unlock(hashtext('o_incasari_deb_cred_diversi_log_ins'))"),
            [&](db::PgFunctionCall& f) {
                f.setSql(QStringLiteral(
                    "SELECT * FROM o_incasari_deb_cred_diversi_log_ins(:pjsonincasdebcred)"));
                f.setParam(QStringLiteral("pJsonIncasDebCred"), db::ParamValue::longText(json));
                f.execute();
            },
            {setup, setup});
    }

    int waitingSessions() const {
        return server(
                   QStringLiteral(
                       "select count(*) from pg_stat_activity where datname = current_database() "
                       "and wait_event_type = 'Lock'"))
            .toInt();
    }
};

TEST_F(Concurrency, OneWorkbookTakenInTwiceAtOnceNotesTheSecondCopysDuplicates) {
    const QString json = twoReceipts();
    const auto [first, second] = takeInTwiceAtOnce(json);
    EXPECT_EQ(first, QString());
    EXPECT_EQ(second, QString());
    EXPECT_EQ(logCount(), 4);
    EXPECT_EQ(server(QStringLiteral(
                  "select count(*) from log_incasari_deb_cred_diversi where err_ins_zuv is null")),
              QStringLiteral("2"));
    EXPECT_EQ(server(QStringLiteral("select count(*) from log_incasari_deb_cred_diversi where "
                                    "err_ins_zuv like '%exista deja in log.'")),
              QStringLiteral("2"));
}

struct GenerationRace {
    const char* hold; // what a third session holds while both sessions start
    const char* release;
    const char* setup[2];
};

class GenerationsAtOnce : public Concurrency,
                          public ::testing::WithParamInterface<GenerationRace> {};

// One receipt generated by two sessions at once makes one document; the other session is told.
TEST_P(GenerationsAtOnce, MakeOneDocument) {
    takeIn(QJsonArray{receipt(QStringLiteral("01.02.2026"), QStringLiteral("CH1"),
                              QStringLiteral("10"), QStringLiteral("F1"))});
    const GenerationRace& race = GetParam();
    const auto [first, second] = collide(
        QString::fromUtf8(race.hold), QString::fromUtf8(race.release),
        [&](db::PgFunctionCall& f) {
            f.setSql(QStringLiteral("SELECT * FROM o_generare_incasare_deb_cred_diversi(:pemitent, "
                                    ":pdatachinc, :pnrchinc)"));
            f.setParam(QStringLiteral("pEmitent"), db::ParamValue::longText(QStringLiteral("ana")));
            f.setParam(QStringLiteral("pDataChInc"), db::ParamValue::date(QDate(2026, 2, 1)));
            f.setParam(QStringLiteral("pNrChInc"), db::ParamValue::longText(QStringLiteral("CH1")));
            f.execute();
        },
        {QString::fromUtf8(race.setup[0]), QString::fromUtf8(race.setup[1])});
    EXPECT_EQ(server(QStringLiteral("select count(*) from doc where tip_doc = 'Ch_INC'")),
              QStringLiteral("1"));
    EXPECT_TRUE(first.isEmpty() != second.isEmpty())
        << first.toStdString() << " / " << second.toStdString();
    EXPECT_EQ(first.isEmpty() ? second : first,
              QStringLiteral("Incasarea din 01.02.2026 cu numarul CH1 este deja importata "
                             "(documentul Ch_INC CH1)."));
}

INSTANTIATE_TEST_SUITE_P(
    Races, GenerationsAtOnce,
    ::testing::Values(
        // Both wait on the lock the function takes for this receipt.
        GenerationRace{
            "select pg_advisory_lock(hashtext('o_generare_incasare_deb_cred_diversi'), "
            "hashtext('20260201|ch1'))",
            "select pg_advisory_unlock(hashtext('o_generare_incasare_deb_cred_diversi'), "
            "hashtext('20260201|ch1'))",
            {"", ""}},
        // While the documents are held, one session in the ISO date style and one in the SQL,
        // day-first style: the lock they meet on does not depend on how a session writes dates,
        // and the documents' unique key holds whatever the locks.
        GenerationRace{"begin; lock table doc in share row exclusive mode",
                       "commit",
                       {"set datestyle = 'ISO, MDY'", "set datestyle = 'SQL, DMY'"}}));

TEST_F(Concurrency, ReceiptDocumentsAreUniqueByDateTypeAndNumber) {
    scratch.run(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, val_mon) values "
                               "('2026-02-01', 'Ch_INC', 'CH1', 10)"));
    EXPECT_THROW(testing_support::runSql(
                     scratch.settings(),
                     QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, val_mon) "
                                    "values ('2026-02-01', 'Ch_INC', 'CH1', 10)")),
                 db::DbError);
    // Nor one whose number differs only in letter case: it is the same receipt's.
    EXPECT_THROW(testing_support::runSql(
                     scratch.settings(),
                     QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, val_mon) "
                                    "values ('2026-02-01', 'Ch_INC', 'ch1', 10)")),
                 db::DbError);
    // Invoices are not receipts: a number may repeat among them.
    scratch.run(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, val_mon) values "
                               "('2026-01-10', 'FactCI', 'F1', 1)"));
    EXPECT_EQ(server(QStringLiteral("select count(*) || '/' || count(*) filter (where tip_doc = "
                                    "'FactCI') from doc where nr_doc in ('CH1', 'F1')")),
              QStringLiteral("3/2"));
}

struct IsolationCase {
    const char* level;
    bool secondRecords; // else it fails, recording nothing, and says why
};

class IntakesAtOnce : public Concurrency, public ::testing::WithParamInterface<IsolationCase> {};

// Under every isolation level a second intake of the same rows sees the first: it notes them as
// already in the log, or, when its snapshot is older than the first's commit, records nothing.
TEST_P(IntakesAtOnce, NeverRecordAReceiptTwiceClean) {
    const QString json = twoReceipts();
    const QString level = QStringLiteral("set default_transaction_isolation = '%1'")
                              .arg(QString::fromUtf8(GetParam().level));
    const auto [first, second] = takeInTwiceAtOnce(json, level);
    EXPECT_EQ(server(QStringLiteral(
                  "select count(*) from log_incasari_deb_cred_diversi where err_ins_zuv is null")),
              QStringLiteral("2"));
    if (GetParam().secondRecords) {
        EXPECT_EQ(first, QString());
        EXPECT_EQ(second, QString());
        EXPECT_EQ(logCount(), 4);
    } else {
        EXPECT_TRUE(first.isEmpty() != second.isEmpty())
            << first.toStdString() << " / " << second.toStdString();
        EXPECT_EQ(first.isEmpty() ? second : first,
                  QStringLiteral("O alta preluare de incasari s-a incheiat in timp ce aceasta "
                                 "astepta; nimic nu a fost "
                                 "inregistrat. Reluati preluarea."));
        EXPECT_EQ(logCount(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, IntakesAtOnce,
                         ::testing::Values(IsolationCase{"read committed", true},
                                           IsolationCase{"repeatable read", false},
                                           IsolationCase{"serializable", false}));

} // namespace
