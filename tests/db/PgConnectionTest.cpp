/*
 * Drives db::PgConnection and db::PgCommand against sandbox PostgreSQL servers, and against stub
 * servers that stay silent or pose as a server. Each test builds its own connection from
 * sandboxSettings, sends SQL through firstValue or exec, and checks either the returned text or
 * the DbError thrown: its message, its SQL state and whether it counts as a connection failure.
 * Whether a session exists is judged from outside by counting pg_stat_activity rows under a
 * per-test application name, not only by the object's isConnected flag. Tests that end a backend
 * do so from a second session.
 */
#include "db/PgConnection.h"
#include "db/DbError.h"
#include "db/PgCommand.h"
#include "db/PgQuery.h"
#include "support/ImpostorServer.h"
#include "support/Sandbox.h"
#include "support/SilentServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <thread>

using namespace testing_support;

namespace {

// Appends the first 12 hex digits of a random UUID to the prefix. Id128 gives 32 digits with no
// braces or dashes. This keeps application names from separate tests or runs apart in
// pg_stat_activity.
QString uniqueName(const char* prefix) {
    return QString::fromUtf8(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// Runs sql as a fresh PgCommand on the given connection, binding each name and value pair, and
// returns the first column of the first row. A NULL comes back as the text <NULL>, and a result
// with no rows throws std::out_of_range from at(). Values arrive in the server's text form, which
// is why the tests compare against strings such as "t", "0.2" or "-700000".
QString firstValue(db::PgConnection& connection, const QString& sql,
                   const std::vector<std::pair<QString, db::ParamValue>>& params = {}) {
    db::PgCommand command(connection);
    command.setSql(sql);
    for (const auto& [name, value] : params)
        command.setParam(name, value);
    const db::ResultSet result = command.execute();
    return result.rows.at(0).at(0).value_or(QStringLiteral("<NULL>"));
}

// Counts server sessions carrying the given application name. The count runs over a separate
// connection made by scalar(), so it does not depend on the connection being measured. Callers
// pass uniqueName values.
int sessionsNamed(const QString& applicationName) {
    return scalar(
               sandboxSettings(QStringLiteral("zuv_mob")),
               QStringLiteral("select count(*) from pg_stat_activity where application_name = '%1'")
                   .arg(applicationName))
        .toInt();
}

// Each value goes in as a bound text parameter and must come back unchanged: SQL fragments,
// placeholder look-alikes, quotes, backslashes and non-Latin text alike. The name PEMITENT still
// binds to :pEmitent, so parameter names match regardless of case.
TEST(PgConnection, HostileTextArrivesAsData) {
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected,
                                sandboxSettings(QStringLiteral("zuv_template")));
    for (const QString& value : {QStringLiteral("x'; drop table emitent; --"), QStringLiteral("$1"),
                                 QStringLiteral(":pEmitent"), QStringLiteral("\\' \" \\\\"),
                                 QStringLiteral("ăîșțâ ĂÎȘȚÂ 😀 مرحبا")}) {
        EXPECT_EQ(firstValue(connection, QStringLiteral("select :pEmitent::text"),
                             {{QStringLiteral("PEMITENT"), db::ParamValue::text(value)}}),
                  value);
    }
    // The count succeeding with 0 shows the emitent table still exists after the value that
    // spelled out a drop table.
    EXPECT_EQ(firstValue(connection, QStringLiteral("select count(*) from emitent")),
              QStringLiteral("0"));

    // Half of a surrogate pair is no character: it arrives as the replacement character, never
    // as another character; a whole pair arrives as its character.
    const QChar high(0xD83D), low(0xDE00);
    // Each pair is what the client sends and what the server returns. For high, low, high, the
    // first two halves combine into one character and only the trailing high half becomes U+FFFD.
    // Reversed halves give two replacement characters, one per half.
    const QString replacement(QChar::ReplacementCharacter);
    const std::vector<std::pair<QString, QString>> surrogates = {
        {QString(high), replacement},
        {QStringLiteral("a") + low + QStringLiteral("b"),
         QStringLiteral("a") + replacement + QStringLiteral("b")},
        {QString(low) + high, replacement + replacement},
        {QString(high) + low + high, QString(high) + low + replacement},
        {QString(high) + low, QStringLiteral("\U0001F600")},
    };
    for (const auto& [sent, arrived] : surrogates) {
        EXPECT_EQ(firstValue(connection, QStringLiteral("select :p::text"),
                             {{QStringLiteral("p"), db::ParamValue::text(sent)}}),
                  arrived);
    }
}

TEST(PgConnection, NullAndTypedParameters) {
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected,
                                sandboxSettings(QStringLiteral("zuv_template")));
    // A null parameter still carries a field kind, here Date. The server sees it as NULL and
    // answers is null with t.
    EXPECT_EQ(firstValue(connection, QStringLiteral("select :p is null"),
                         {{QStringLiteral("p"), db::ParamValue::null(db::FieldKind::Date)}}),
              QStringLiteral("t"));
    // The date box's empty value, a date in the first century BC, reaches the server intact.
    const QDate nullDate = QDate(1899, 12, 30).addDays(-700000);
    // Subtracting the base date on the server yields the day count. Getting exactly -700000 back
    // shows the date was sent as that very day.
    EXPECT_EQ(firstValue(connection, QStringLiteral("select :d - date '1899-12-30'"),
                         {{QStringLiteral("d"), db::ParamValue::date(nullDate)}}),
              QStringLiteral("-700000"));
    // The product prints as 0.2 when the server's double equals the client's 0.1. A value off in
    // its last bits would print with more digits.
    EXPECT_EQ(firstValue(connection, QStringLiteral("select (:f * 2)::text"),
                         {{QStringLiteral("f"), db::ParamValue::floating(0.1)}}),
              QStringLiteral("0.2"));
    EXPECT_EQ(firstValue(connection, QStringLiteral("select :b and true"),
                         {{QStringLiteral("b"), db::ParamValue::boolean(false)}}),
              QStringLiteral("f"));
}

// setParam with pa binds :pA because names ignore case, leaving :pB unset. execute then fails
// naming pB, and setParam on a name the SQL lacks fails at once. Both checks happen before
// anything is sent, so the connection, which connects only on use, stays unconnected.
TEST(PgConnection, ParameterErrorsNameTheParameter) {
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected,
                                sandboxSettings(QStringLiteral("zuv_template")));
    db::PgCommand command(connection);
    command.setSql(QStringLiteral("select :pA, :pB"));
    command.setParam(QStringLiteral("pa"), db::ParamValue::text(QStringLiteral("1")));
    try {
        command.execute();
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No value for parameter 'pB'."));
    }
    try {
        command.setParam(QStringLiteral("pC"), db::ParamValue::text(QStringLiteral("1")));
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parameter 'pC' not found."));
    }
    EXPECT_FALSE(connection.isConnected()) << "nothing should have been sent";
}

// A statement error carries the server's message with no severity prefix and its five-character
// SQLSTATE. Here that is 22012 for division by zero and 42P01 for an unknown table. Neither counts
// as a connection failure.
TEST(PgConnection, ServerErrorsKeepMessageAndSqlState) {
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected,
                                sandboxSettings(QStringLiteral("zuv_template")));
    try {
        connection.exec(QStringLiteral("select 1/0"), {});
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("division by zero"));
        EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
        EXPECT_FALSE(e.isConnectionFailure());
    }
    try {
        connection.exec(QStringLiteral("select * from nu_exista"), {});
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("relation \"nu_exista\" does not exist"));
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
    }
    // The session survives a statement error.
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(firstValue(connection, QStringLiteral("select 2")), QStringLiteral("2"));
}

// A wrong password makes the login fail. The error keeps libpq's text without its trailing newline
// or FATAL: tag, is flagged as a connection failure, and leaves no session behind.
TEST(PgConnection, RefusedLoginIsAConnectionFailureWithLibpqText) {
    db::ConnectionSettings settings = sandboxSettings(QStringLiteral("zuv_mob"));
    settings.password = QStringLiteral("not the password");
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected, settings);
    try {
        connection.exec(QStringLiteral("select 1"), {});
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("password authentication failed for user \"zuv\"")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().endsWith(QLatin1Char('\n')));
        EXPECT_FALSE(e.message().contains(QStringLiteral("FATAL:"))) << "no severity tag";
        EXPECT_TRUE(e.isConnectionFailure());
    }
    EXPECT_FALSE(connection.isConnected());
}

// Against the sandbox server started without TLS, sslMode Require fails with libpq's refusal.
// Prefer falls back to an unencrypted session, which pg_stat_ssl reports as false for the
// session's own backend.
TEST(PgConnection, RequireRefusesAServerWithoutTlsAndPreferAcceptsIt) {
    db::ConnectionSettings settings = sandboxSettingsWithoutTls(QStringLiteral("zuv_mob"));
    settings.sslMode = db::SslMode::Require;
    db::PgConnection required(QStringLiteral("c"), db::ConnectionMode::StayConnected, settings);
    try {
        required.exec(QStringLiteral("select 1"), {});
        FAIL() << "require connected without TLS";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(
            QStringLiteral("server does not support SSL, but SSL was required")))
            << e.message().toStdString();
    }

    settings.sslMode = db::SslMode::Prefer;
    db::PgConnection preferred(QStringLiteral("c"), db::ConnectionMode::StayConnected, settings);
    EXPECT_EQ(firstValue(
                  preferred,
                  QStringLiteral("select ssl::text from pg_stat_ssl where pid = pg_backend_pid()")),
              QStringLiteral("false"));

    // Against the TLS server both modes end up encrypted.
    db::ConnectionSettings tls = sandboxSettings(QStringLiteral("zuv_mob"));
    for (db::SslMode mode : {db::SslMode::Require, db::SslMode::Prefer}) {
        tls.sslMode = mode;
        db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected, tls);
        EXPECT_EQ(firstValue(connection,
                             QStringLiteral(
                                 "select ssl::text from pg_stat_ssl where pid = pg_backend_pid()")),
                  QStringLiteral("true"));
    }
}

// The session settings the client relies on: ISO dates to read values back; and those the
// connection's settings name, values with spaces and backslashes as they are.
TEST(PgConnection, SessionsStartWithTheClientsSettings) {
    db::ConnectionSettings settings = sandboxSettings(QStringLiteral("zuv_mob"));
    settings.sessionOptions = {
        {QStringLiteral("jit"), QStringLiteral("off")},
        {QStringLiteral("search_path"), QStringLiteral(R"("a b\c", public)")}};
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected, settings);
    // DateStyle is not in sessionOptions, yet comes back as ISO, YMD, so the connection sets it on
    // every session itself.
    EXPECT_EQ(firstValue(connection, QStringLiteral("select current_setting('DateStyle')")),
              QStringLiteral("ISO, YMD"));
    EXPECT_EQ(firstValue(connection, QStringLiteral("select current_setting('jit')")),
              QStringLiteral("off"));
    EXPECT_EQ(firstValue(connection, QStringLiteral("select current_setting('search_path')")),
              QStringLiteral(R"("a b\c", public)"));
}

// The first query sees its own application name, showing the settings reached the server.
// Afterwards neither the object nor pg_stat_activity shows a session. A Hold keeps one session
// open across requests for its scope, and the count drops back to 0 once the Hold is destroyed.
TEST(PgConnection, PerRequestHoldsNoSessionOnceRowsAreFetched) {
    db::ConnectionSettings settings = sandboxSettings(QStringLiteral("zuv_mob"));
    settings.applicationName = uniqueName("per-request-");
    db::PgConnection connection(QStringLiteral("conZuv"), db::ConnectionMode::PerRequest, settings);
    EXPECT_EQ(
        firstValue(
            connection,
            QStringLiteral(
                "select application_name from pg_stat_activity where pid = pg_backend_pid()")),
        settings.applicationName);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(sessionsNamed(settings.applicationName), 0);

    {
        db::PgConnection::Hold hold(connection);
        firstValue(connection, QStringLiteral("select 1"));
        EXPECT_EQ(sessionsNamed(settings.applicationName), 1);
    }
    EXPECT_EQ(sessionsNamed(settings.applicationName), 0);
}

// StayConnected connects on first use and then reuses that backend: two queries report the same
// pid, and exactly one session carries the name.
TEST(PgConnection, StayConnectedKeepsItsSession) {
    db::ConnectionSettings settings = sandboxSettings(QStringLiteral("zuv_mob"));
    settings.applicationName = uniqueName("stay-");
    db::PgConnection connection(QStringLiteral("conZuvMob"), db::ConnectionMode::StayConnected,
                                settings);
    EXPECT_FALSE(connection.isConnected()) << "connects on first use only";
    const QString pid = firstValue(connection, QStringLiteral("select pg_backend_pid()"));
    EXPECT_EQ(firstValue(connection, QStringLiteral("select pg_backend_pid()")), pid);
    EXPECT_EQ(sessionsNamed(settings.applicationName), 1);
}

// For each mode, setSettings with another database name must make the next request run there. For
// StayConnected this means the session already open on database a gets replaced.
TEST(PgConnection, ChangedSettingsReachTheNewDatabase) {
    ScratchDatabase a;
    ScratchDatabase b;
    for (db::ConnectionMode mode :
         {db::ConnectionMode::StayConnected, db::ConnectionMode::PerRequest}) {
        db::PgConnection connection(QStringLiteral("c"), mode, a.settings());
        EXPECT_EQ(firstValue(connection, QStringLiteral("select current_database()")), a.name());
        db::ConnectionSettings next = connection.settings();
        next.database = b.name();
        connection.setSettings(next);
        EXPECT_EQ(firstValue(connection, QStringLiteral("select current_database()")), b.name());
    }
}

// The database name is text shaped like a libpq key=value string. The server reporting that exact
// name as missing shows it went through as a plain name, not parsed for keys.
TEST(PgConnection, ADatabaseNameIsNeverReadAsAConnectionString) {
    db::ConnectionSettings settings = sandboxSettings(QStringLiteral("dbname=zuv_mob"));
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::PerRequest, settings);
    try {
        connection.exec(QStringLiteral("select 1"), {});
        FAIL() << "connected to another database";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("database \"dbname=zuv_mob\" does not exist")))
            << e.message().toStdString();
    }
}

// The backend is ended from another session while this one sits idle. The next exec then fails as
// a connection failure with a nonempty message, and the connection drops its dead session. The
// following request connects again under a new pid.
TEST(PgConnection, ABrokenSessionIsDroppedAndTheNextRequestReconnects) {
    db::ConnectionSettings settings = sandboxSettings(QStringLiteral("zuv_mob"));
    settings.applicationName = uniqueName("killed-");
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected, settings);
    const QString pid = firstValue(connection, QStringLiteral("select pg_backend_pid()"));
    runSql(sandboxSettings(QStringLiteral("zuv_mob")),
           QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    try {
        connection.exec(QStringLiteral("select 1"), {});
        FAIL() << "a terminated session answered";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_TRUE(e.isConnectionFailure()) << e.sqlState().toStdString();
    }
    EXPECT_FALSE(connection.isConnected());
    EXPECT_NE(firstValue(connection, QStringLiteral("select pg_backend_pid()")), pid);
}

// Writes one password file line, host:port:*:user:password, allowing any database, and points
// PGPASSFILE at it. The settings' password is then cleared, so the login as the sandbox user
// succeeds only if libpq falls back to the file.
TEST(PgConnection, WithoutAPasswordLibpqReadsItsPasswordFile) {
    db::ConnectionSettings settings = sandboxSettings(QStringLiteral("zuv_mob"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pgpass"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("%1:%2:*:zuv:%3\n")
                   .arg(settings.host)
                   .arg(settings.port)
                   .arg(settings.password)
                   .toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner |
                        QFile::WriteOwner); // libpq ignores a file others can read
    // qputenv changes this process's environment, so the variable is removed again at the end to
    // keep it out of later tests.
    qputenv("PGPASSFILE", path.toUtf8());
    settings.password.clear();
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::PerRequest, settings);
    EXPECT_EQ(firstValue(connection, QStringLiteral("select current_user::text")),
              QStringLiteral("zuv"));
    qunsetenv("PGPASSFILE");
}

// No reply is expected from SilentServer. With a 2 s connect timeout, exec must fail with libpq's
// timeout expired text as a connection failure. The 10 s bound leaves room for the wait and the
// setup around it.
TEST(PgConnection, AServerThatNeverAnswersEndsAtTheConnectionTimeOut) {
    const testing_support::SilentServer silent;
    db::ConnectionSettings settings = sandboxSettings(QStringLiteral("zuv_mob"));
    settings.port = silent.port();
    settings.connectTimeoutSeconds = 2; // the application's 15 s, shortened for the test
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::PerRequest, settings);
    QElapsedTimer clock;
    clock.start();
    try {
        connection.exec(QStringLiteral("select 1"), {});
        FAIL() << "a silent server answered";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("timeout expired")))
            << e.message().toStdString();
        EXPECT_TRUE(e.isConnectionFailure());
    }
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(PgConnection, PortZeroMeansTheDefaultPort) {
    db::ConnectionSettings settings;
    // A default ConnectionSettings yields 5432 from effectivePort, while an explicit port such as
    // 6543 is returned as given.
    EXPECT_EQ(settings.effectivePort(), 5432);
    settings.port = 6543;
    EXPECT_EQ(settings.effectivePort(), 6543);
}

} // namespace

namespace {

// Ends the other session's backend from a session of its own.
void terminate(int pid) {
    db::PgConnection killer(QStringLiteral("killer"), db::ConnectionMode::StayConnected,
                            sandboxSettings(QStringLiteral("zuv_mob")));
    firstValue(killer, QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
}

// One line a person can read: no CONTEXT lines naming the server's functions, no tabs, no
// severity words.
void expectReadable(const QString& message) {
    EXPECT_FALSE(message.contains(QLatin1Char('\n'))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1Char('\t'))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("CONTEXT"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("PL/pgSQL"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("FATAL"))) << message.toStdString();
}

} // namespace

// A helper thread polls every 10 ms from its own session until the target backend shows wait_event
// PgSleep, and only then ends it. This way the kill lands while the DO block is running. The sleep
// runs inside a PL/pgSQL block, so the message has to come out readable despite the server
// function involved.
TEST(PgConnection, FailuresReadAsOneLine) {
    // A backend ended in the middle of a server function.
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected,
                                sandboxSettings(QStringLiteral("zuv_mob")));
    const int pid = firstValue(connection, QStringLiteral("select pg_backend_pid()")).toInt();
    std::thread ender([pid] {
        // Once the call is seen running in the server.
        db::PgConnection watcher(QStringLiteral("watcher"), db::ConnectionMode::StayConnected,
                                 sandboxSettings(QStringLiteral("zuv_mob")));
        const QString running =
            QStringLiteral(
                "select count(*) from pg_stat_activity where pid = %1 and wait_event = 'PgSleep'")
                .arg(pid);
        while (firstValue(watcher, running) != QStringLiteral("1"))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        terminate(pid);
    });
    try {
        connection.execScript(
            QStringLiteral("do $$ begin perform pg_sleep(30) from (select 1) s where not exists "
                           "(select 1 from pg_class where false); end $$"));
        ADD_FAILURE() << "the call was not ended";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("terminating connection due to administrator command")))
            << e.message().toStdString();
        expectReadable(e.message());
        EXPECT_TRUE(e.isConnectionFailure());
    }
    ender.join();

    // A port where no server listens: libpq's two lines, the second indented with a tab.
    db::ConnectionSettings nobody = sandboxSettings(QStringLiteral("zuv_mob"));
    // Port 1 is expected to have no listener, so libpq reports connection refused at once.
    nobody.port = 1;
    db::PgConnection refused(QStringLiteral("r"), db::ConnectionMode::StayConnected, nobody);
    try {
        refused.exec(QStringLiteral("select 1"), {});
        ADD_FAILURE() << "connected to port 1";
    } catch (const db::DbError& e) {
        // libpq's second, tab-indented line comes back joined to the first as one sentence
        // following another after the full stop.
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("Connection refused. Is the server running")))
            << e.message().toStdString();
        expectReadable(e.message());
    }
}

// A kept session that the server ended while it sat idle (a restart, say): the next read runs on a
// new session instead of failing; a call that changes data is not run twice behind the user's back.
TEST(PgConnection, AReadAfterTheSessionDiedIdleRunsOnANewOne) {
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected,
                                sandboxSettings(QStringLiteral("zuv_mob")));
    // The first backend is ended while idle, and PgQuery::open, a read, then succeeds on a backend
    // with a different pid. Once that one is ended too, exec throws instead of retrying, and the
    // next firstValue connects anew.
    const int first = firstValue(connection, QStringLiteral("select pg_backend_pid()")).toInt();
    terminate(first);
    db::PgQuery query(connection, QStringLiteral("q"));
    query.setSql(QStringLiteral("select pg_backend_pid() as pid"));
    query.open();
    EXPECT_NE(query.value(0, QStringLiteral("pid")).asString().toInt(), first);

    terminate(query.value(0, QStringLiteral("pid")).asString().toInt());
    EXPECT_THROW(connection.exec(QStringLiteral("select 1"), {}), db::DbError)
        << "a plain call is not repeated";
    EXPECT_EQ(firstValue(connection, QStringLiteral("select 2")), QStringLiteral("2"))
        << "and the next one connects anew";
}

namespace {

// One relay setup: how ImpostorServer treats TLS, the client's sslMode, and the channel_binding
// text copied into the settings as is. It also records whether the password is expected to reach
// the relay.
struct ImpostorCase {
    const char* name;
    testing_support::ImpostorServer::Tls tls;
    db::SslMode mode;
    const char* channelBinding;
    bool handsOverThePassword;
    const char* because; // a part of the refusal's message, when refused
};

class Impostors : public ::testing::TestWithParam<ImpostorCase> {};

// A relay on the network path that answers "no TLS", or offers a certificate of its own, then asks
// for the password in clear text. Under verify-full with channel binding required it gets nothing;
// under the modes the connections have without TLS settings (require for the directory, prefer
// for the company) it gets the password: what the README's TLS settings are for.
TEST_P(Impostors, GetThePasswordOnlyWhereTheSettingsAllowIt) {
    const ImpostorCase& c = GetParam();
    QTemporaryDir dir;
    // The relay is given the temporary directory's path, and the directory is removed when the
    // test ends.
    testing_support::ImpostorServer impostor(c.tls, dir.path().toStdString());
    db::ConnectionSettings settings = sandboxSettings(QStringLiteral("zuv_mob"));
    settings.port = impostor.port();
    settings.sslMode = c.mode;
    settings.channelBinding = QString::fromUtf8(c.channelBinding);
    // With a root certificate present, libpq's require mode also checks the server certificate.
    // Clearing it leaves only the checks the connection has without TLS settings.
    if (c.handsOverThePassword)
        settings.sslRootCert.clear(); // as without the deployment's TLS settings
    settings.password = QStringLiteral("the-shared-password");
    db::PgConnection connection(QStringLiteral("c"), db::ConnectionMode::StayConnected, settings);
    try {
        connection.exec(QStringLiteral("select 1"), {});
        ADD_FAILURE() << "connected to the impostor";
    } catch (const db::DbError& e) {
        if (!c.handsOverThePassword) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.because)))
                << e.message().toStdString();
        }
    }
    // passwordsReceived holds what the relay was sent as a password. It is the shared password
    // when the client gave it up, and empty when the connection was refused first.
    EXPECT_EQ(impostor.passwordsReceived(), c.handsOverThePassword ? "the-shared-password" : "")
        << c.name;
}

// Verify-full refuses both a relay without TLS and one with its own certificate. Prefer with
// channel binding required refuses a plain session. Prefer and Require without channel binding or
// a root certificate both send the password.
INSTANTIATE_TEST_SUITE_P(
    Relays, Impostors,
    ::testing::Values(ImpostorCase{"no TLS, verify-full",
                                   testing_support::ImpostorServer::Tls::Refused,
                                   db::SslMode::VerifyFull, "require", false,
                                   "server does not support SSL, but SSL was required"},
                      ImpostorCase{"own certificate, verify-full",
                                   testing_support::ImpostorServer::Tls::OwnCertificate,
                                   db::SslMode::VerifyFull, "require", false,
                                   "certificate verify failed"},
                      ImpostorCase{"no TLS, prefer with channel binding required",
                                   testing_support::ImpostorServer::Tls::Refused,
                                   db::SslMode::Prefer, "require", false, "channel binding"},
                      ImpostorCase{"no TLS, the company's default prefer",
                                   testing_support::ImpostorServer::Tls::Refused,
                                   db::SslMode::Prefer, "", true, ""},
                      ImpostorCase{"own certificate, the directory's default require",
                                   testing_support::ImpostorServer::Tls::OwnCertificate,
                                   db::SslMode::Require, "", true, ""}));

} // namespace
