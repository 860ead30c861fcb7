/*
 * Runs login::verifyLogin against the sandbox directory and the two company databases that
 * LoginWorld provides, and checks TdmCon's configuration on its own. Each LoginProcedure test gets
 * a fresh module and directory lookup query from SetUp, primes the login context with "before",
 * and calls attempt, which turns a thrown AppError or DbError into the text the user would read.
 * Parameterized suites cover refused logins and the password form that reaches the server. Other
 * tests put a relay in front of company A's server to count sessions or cut answers, repoint the
 * company connection with successive logins, and read TLS settings from the deployment
 * configuration.
 */
#include "login/LoginProcedure.h"
#include "core/AppError.h"
#include "db/DbError.h"
#include "login/LoginFixture.h"
#include "support/ImpostorServer.h"
#include "support/QtPrinters.h"
#include "support/TcpProxy.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

using testing_support::LoginWorld;

namespace {

// Lower-case hex of the SHA-256 of the text's UTF-8 bytes, the form a HashSHA2 company expects; an
// empty text gives the digest of zero bytes, not an empty string.
QString sha256(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

class LoginProcedure : public ::testing::Test {
protected:
    // Order matters: the lookup query is built on the new module's directory connection conZuvMob,
    // so the module must exist first, and setUpDirectoryLookup must prepare the query before
    // verifyLogin reads from it.
    void SetUp() override {
        world = &LoginWorld::get();
        dm = LoginWorld::makeConnectionModule();
        dsZuvMobil = std::make_unique<db::PgQuery>(dm->conZuvMob, QStringLiteral("dsZuvMobil"));
        TdmCon::setUpDirectoryLookup(*dsZuvMobil);
        // What a previous login left, so that a failed attempt can be seen to keep it.
        dm->glUser = dm->glUserPass = dm->glDataBase = dm->glUserRol = dm->glEuPL = dm->glJasIP =
            dm->glJasProtocol = QStringLiteral("before");
    }

    // The attempt's error message, or "" on success.
    QString attempt(const QString& company, const QString& user, const QString& password,
                    const QString& title = QStringLiteral("wtalvera")) {
        // Only AppError and DbError are caught; any other exception escapes and fails the test.
        // Database-layer messages get a "db: " prefix so a test can tell them from the login's own
        // messages.
        try {
            login::verifyLogin(*dm, *dsZuvMobil, title, {company, user, password});
        } catch (const core::AppError& e) {
            return e.message();
        } catch (const db::DbError& e) {
            return QStringLiteral("db: ") + e.message();
        }
        // Success returns a null QString, which compares equal to QString() in the tests.
        return {};
    }

    QString sentPassword() const {
        // The "pP" parameter of dsEmitent's last command is the password the user check sent.
        // param is dereferenced directly, so call this only after an attempt has reached that
        // check.
        return dm->dsEmitent.command().param(QStringLiteral("pP"))->value().toString();
    }

    // Every field SetUp set to "before" must still hold it after a refused attempt. glNumeFirma is
    // left out because the login sets it before any check.
    void expectContextUntouched() const {
        for (const QString* field : {&dm->glUser, &dm->glUserPass, &dm->glDataBase, &dm->glUserRol,
                                     &dm->glEuPL, &dm->glJasIP, &dm->glJasProtocol})
            EXPECT_EQ(*field, QStringLiteral("before"));
    }

    // These three check queries must be closed after an attempt, whether it succeeded or failed.
    void expectCheckQueriesClosed() const {
        EXPECT_FALSE(dsZuvMobil->isOpen());
        EXPECT_FALSE(dm->dsEmitent.isOpen());
        EXPECT_FALSE(dm->dsAplicatieMob.isOpen());
    }

    // Points at the process-wide LoginWorld; the fixture does not own it.
    LoginWorld* world = nullptr;
    std::unique_ptr<TdmCon> dm;
    std::unique_ptr<db::PgQuery> dsZuvMobil;
};

struct FailureCase {
    const char* company; // a key of LoginWorld, or "=" followed by a literal name
    const char* user;
    const char* password;
    // The application title handed to verifyLogin, as the program's title would be.
    const char* title;
    const char* message; // %1 is the company's database port where it matters
};

// The failure cases reuse the LoginProcedure fixture, so each case starts from a fresh module and
// a "before" context.
class LoginFailures : public LoginProcedure, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoginFailures, StopWithTheirMessageAndKeepTheContext) {
    const FailureCase& c = GetParam();
    QString typedCompany;
    // Three spellings of the company: a leading "=" types the rest literally, so "=Firma care nu
    // exista" types "Firma care nu exista"; "upper" upper-cases company A's name, which must not
    // be found; anything else is a LoginWorld key.
    if (c.company[0] == '=')
        typedCompany = QString::fromUtf8(c.company + 1);
    else if (qstrcmp(c.company, "upper") == 0) // the SHA company's name in other letter case
        typedCompany = world->company("sha").toUpper();
    else
        typedCompany = world->company(c.company);
    const QString message = attempt(typedCompany, QString::fromUtf8(c.user),
                                    QString::fromUtf8(c.password), QString::fromUtf8(c.title));
    // A prefix match, because some messages go on past the expected text, as the "nodb" case does
    // after "portul ".
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
    EXPECT_EQ(dm->glNumeFirma, typedCompany) << "set before any check";
    expectContextUntouched();
    expectCheckQueriesClosed();
    // A successful login leaves both of these open (see SucceedsAndFillsTheContext); a refused one
    // must not.
    EXPECT_FALSE(dm->dsAplicatieMobEmitent.isOpen() && dm->dsEu.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoginFailures,
    ::testing::Values(
        FailureCase{"=Firma care nu exista", "ana", "parola", "wtalvera", "Companie inexistenta"},
        FailureCase{"upper", "ana", "parola", "wtalvera", "Companie inexistenta"},
        FailureCase{"sha", "ana", "gresita", "wtalvera", "User, Password eronate"},
        FailureCase{"sha", "Ana", "parola", "wtalvera", "User, Password eronate"},
        FailureCase{"sha", "ana", "parola ", "wtalvera", "User, Password eronate"},
        // The stored digest typed as the password does not pass under HashSHA2.
        FailureCase{"sha", "ana",
                    "a80b568a237f50391d2f1f97beaf99564e33d2e1c8a2e5cac21ceda701570312", "wtalvera",
                    "User, Password eronate"},
        FailureCase{"plain", "ana",
                    "a80b568a237f50391d2f1f97beaf99564e33d2e1c8a2e5cac21ceda701570312", "wtalvera",
                    "User, Password eronate"},
        FailureCase{"sha", "ana", "parola", "inactiva", "Aplicatia inactiva nu este disponibila"},
        // A copy of the program under another name is another application.
        FailureCase{"sha", "ana", "parola", "contabil", "Aplicatia contabil nu este disponibila"},
        FailureCase{"sha", "fara", "parola", "wtalvera",
                    "Aplicatia wtalvera nu este disponibila pentru user-ul fara"},
        // No port in the directory: the default port, where the sandbox does not listen.
        FailureCase{"nullport", "ana", "parola", "wtalvera",
                    "Serverul companiei (127.0.0.1, portul 5432) nu poate fi folosit"},
        // The directory names a database the company's server does not hold.
        FailureCase{"nodb", "ana", "parola", "wtalvera",
                    "Serverul companiei (127.0.0.1, portul "}));

// What would be code if a statement were built from it reaches the server as data, in each of the
// three boxes: a company of that name does not exist, a user or password of that text is wrong,
// and every table the checks read is still there to answer the next login.
TEST_F(LoginProcedure, HostileTextIsOnlyData) {
    // Each text is typed in turn as the company, the user and the password. The list mixes quotes,
    // statement and parameter syntax, control characters, a 32767-character text, right-to-left
    // and combining marks, and a lone surrogate that is not valid UTF-16.
    const QString hostile[] = {
        QStringLiteral("x'; drop table m_firma; --"),
        QStringLiteral("' or '1'='1"),
        QStringLiteral("$1"),
        QStringLiteral(":pFirma :pUser"),
        QStringLiteral("\\' \" \\\\"),
        QStringLiteral("\u0001\u001b[31m\t\n"),
        QString(32767, QLatin1Char('x')),
        QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \u202e e\u0301"),
        QString(QChar(0xD800)), // a lone surrogate, which a text box lets in
    };
    for (const QString& text : hostile) {
        EXPECT_EQ(attempt(text, QStringLiteral("ana"), QStringLiteral("parola")),
                  QStringLiteral("Companie inexistenta"));
        EXPECT_EQ(attempt(world->company("sha"), text, QStringLiteral("parola")),
                  QStringLiteral("User, Password eronate"));
        EXPECT_EQ(attempt(world->company("sha"), QStringLiteral("ana"), text),
                  QStringLiteral("User, Password eronate"));
    }
    // A last good login shows the texts left every table the checks read in place.
    EXPECT_EQ(attempt(world->company("sha"), QStringLiteral("ana"), QStringLiteral("parola")),
              QString());
}

// A full login on company A. The JAS protocol comes out "http" because the stored address contains
// 8080. With no [tls] section the directory connection requires TLS while the company connection
// only prefers it.
TEST_F(LoginProcedure, SucceedsAndFillsTheContext) {
    ASSERT_EQ(attempt(world->company("sha"), QStringLiteral("ana"), QStringLiteral("parola")),
              QString());
    EXPECT_EQ(dm->glNumeFirma, world->company("sha"));
    EXPECT_EQ(dm->glUser, QStringLiteral("ana"));
    EXPECT_EQ(dm->glUserPass, QStringLiteral("parola"));
    EXPECT_EQ(dm->glDataBase, world->a().name());
    EXPECT_EQ(dm->glUserRol, QStringLiteral("admin"));
    EXPECT_EQ(dm->glEuPL, QStringLiteral("Punct Cluj"));
    EXPECT_EQ(dm->glJasIP, QStringLiteral("10.1.1.1:8080"));
    EXPECT_EQ(dm->glJasProtocol, QStringLiteral("http"));
    // Company A stores SHA-256, so the query carries the digest of "parola", while glUserPass
    // keeps the typed text.
    EXPECT_EQ(sentPassword(), sha256(QStringLiteral("parola")));
    expectCheckQueriesClosed();
    EXPECT_TRUE(dm->dsAplicatieMobEmitent.isOpen());
    EXPECT_TRUE(dm->dsEu.isOpen());
    EXPECT_EQ(dm->conZuv.settings().sslMode, db::SslMode::Prefer);
    EXPECT_EQ(dm->conZuvMob.settings().sslMode, db::SslMode::Require);
}

// A directory row of company A whose server is reached through a relay, removed when it goes.
class RelayedCompany {
public:
    // Writes a directory row for company A's database on its real host but with the relay's port,
    // so every company session goes through the relay. The values are formatted into the SQL text,
    // so the name (fixture name plus suffix) must hold no quote. The suffix keeps the row apart
    // from the fixture's own rows.
    RelayedCompany(const LoginWorld& world, const testing_support::TcpProxy& relay,
                   const QString& suffix)
        : m_name(world.company("sha") + suffix) {
        testing_support::runSql(
            directory(),
            QStringLiteral("insert into m_firma (nume_firma, ip, port, db_name, pw_hash_type) "
                           "values ('%1', '%2', %3, '%4', 'HashSHA2')")
                .arg(m_name, world.a().settings().host)
                .arg(relay.port())
                .arg(world.a().name()));
    }
    // Removes the row even when the test failed. A destructor must not throw, so a failed delete
    // is reported through ADD_FAILURE instead.
    ~RelayedCompany() {
        try {
            testing_support::runSql(
                directory(),
                QStringLiteral("delete from m_firma where nume_firma = '%1'").arg(m_name));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "could not remove the directory row: " << e.what();
        }
    }
    // Lets the object be passed straight to attempt as the company name.
    operator const QString&() const { return m_name; }

private:
    // Directory rows live in the sandbox's "zuv_mob" database.
    static db::ConnectionSettings directory() {
        return testing_support::sandboxSettings(QStringLiteral("zuv_mob"));
    }
    QString m_name;
};

// The company's checks (user, application, grant, company details) run on one session: a relay in
// front of the company's server sees one connection for the whole login.
TEST_F(LoginProcedure, TheCompanysChecksShareOneSession) {
    const db::ConnectionSettings server = world->a().settings();
    testing_support::TcpProxy relay(server.host.toStdString(), server.port);
    const RelayedCompany company(*world, relay, QStringLiteral(" relayed"));
    EXPECT_EQ(attempt(company, QStringLiteral("ana"), QStringLiteral("parola")), QString());
    EXPECT_EQ(dm->glEuPL, QStringLiteral("Punct Cluj"));
    // The relay accepted exactly one connection, so all the company checks and the company details
    // ran on a single session.
    EXPECT_EQ(relay.accepted(), 1);
}

// The company's server stops answering in the middle of the login's checks: the login ends at
// the call time-out with the database layer's own words, which speak of no receipts.
TEST_F(LoginProcedure, ALostAnswerDuringTheLoginSpeaksOfTheConnectionOnly) {
    const db::ConnectionSettings server = world->a().settings();
    testing_support::TcpProxy relay(server.host.toStdString(), server.port);
    const RelayedCompany company(*world, relay, QStringLiteral(" tacut"));
    // A module whose call time-out is 2 seconds, which is the figure the expected message quotes.
    // The lookup query is rebuilt on the new module's conZuvMob, because the one from SetUp was
    // built on the replaced module.
    dm = std::make_unique<TdmCon>([] {
        const db::ConnectionSettings s =
            testing_support::sandboxSettings(QStringLiteral("zuv_mob"));
        login::DeploymentConfig config;
        config.directoryHost = s.host;
        config.directoryPort = s.port;
        config.password = s.password;
        config.callTimeoutSeconds = 2;
        return config;
    });
    dsZuvMobil = std::make_unique<db::PgQuery>(dm->conZuvMob, QStringLiteral("dsZuvMobil"));
    TdmCon::setUpDirectoryLookup(*dsZuvMobil);
    // The user check waits on a lock another session holds; once it is seen waiting, the relay
    // falls silent.
    db::PgConnection holder(QStringLiteral("holder"), db::ConnectionMode::StayConnected, server);
    // The holder's open transaction keeps an access-exclusive lock on emitent, so the login's user
    // check blocks on it until the rollback after the attempt.
    holder.execScript(QStringLiteral("begin; lock table emitent in access exclusive mode"));
    std::atomic<bool> silenced = false;
    // Polls pg_stat_activity on its own session, up to 1000 times 20 ms (about 20 seconds). Once
    // one session in company A's database waits on a lock with emitent in its query, the relay
    // stops passing data. The blocked query's answer then never reaches the login. silenced is
    // atomic because both threads read it.
    std::thread watcher([&] {
        for (int attempt = 0; attempt < 1000 && !silenced; ++attempt) {
            if (world->a().scalar(QStringLiteral(
                    "select count(*) from pg_stat_activity where datname = current_database() "
                    "and wait_event_type = 'Lock' and query like '%emitent%'")) ==
                QStringLiteral("1")) {
                relay.silenceAfter(0);
                silenced = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    });
    // Returns once the 2-second call time-out ends the attempt. Only then is the watcher joined,
    // the lock released and the relay stopped.
    const QString said = attempt(company, QStringLiteral("ana"), QStringLiteral("parola"));
    watcher.join();
    holder.execScript(QStringLiteral("rollback"));
    relay.stop();
    // Without the wait being seen, the relay never went silent and the message check below would
    // prove nothing.
    ASSERT_TRUE(silenced) << "the check was never seen waiting";
    // The message names the host and the relay's port, because the directory row points the login
    // at the relay.
    EXPECT_EQ(said,
              QStringLiteral("Serverul companiei (%1, portul %2) nu a raspuns in 2 de secunde; "
                             "legatura a fost inchisa. Autentificarea nu s-a facut; verificati "
                             "legatura la retea si setarile din wtalvera.ini, apoi incercati din "
                             "nou")
                  .arg(server.host)
                  .arg(relay.port()));
    // The replaced module was never primed with "before", so an untouched context here is empty.
    EXPECT_EQ(dm->glUser, QString()) << "no login context from a failed attempt";
}

struct HashCase {
    const char* company;
    const char* user;
    const char* password;
    // Used with sha256 of the case's own password, so "digest" for "gol" means the digest of the
    // empty text.
    const char* sent; // the password form; "digest" for the SHA-256 of the password
};

class PasswordForms : public LoginProcedure, public ::testing::WithParamInterface<HashCase> {};

// Only company A's HashSHA2 sends a digest, even for the empty password. Company B, reached under
// names with a lower-case, empty or null hash type, is sent the typed password.
TEST_P(PasswordForms, ReachTheServerAsTheHashTypeSays) {
    const HashCase& c = GetParam();
    const QString password = QString::fromUtf8(c.password);
    ASSERT_EQ(attempt(world->company(c.company), QString::fromUtf8(c.user), password), QString());
    EXPECT_EQ(sentPassword(),
              qstrcmp(c.sent, "digest") == 0 ? sha256(password) : QString::fromUtf8(c.sent));
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordForms,
                         ::testing::Values(HashCase{"sha", "gol", "", "digest"},
                                           HashCase{"plain", "ana", "parola", "parola"},
                                           HashCase{"lowerhash", "ana", "parola", "parola"},
                                           HashCase{"emptyhash", "ana", "parola", "parola"},
                                           HashCase{"nullhash", "ana", "parola", "parola"}));

TEST_F(LoginProcedure, ApplicationNamesMatchWithoutRegardToCase) {
    // Company B enables "wtalvera" and grants "WtAlVeRa"; the title may come in any case.
    ASSERT_EQ(attempt(world->company("plain"), QStringLiteral("ana"), QStringLiteral("parola"),
                      QStringLiteral("WTalvera")),
              QString());
    EXPECT_EQ(dm->glUserRol, QStringLiteral("operator"));
    EXPECT_EQ(dm->glJasProtocol, QStringLiteral("https")) << "rapoarte.firma.ro";
    EXPECT_EQ(dm->glEuPL, QStringLiteral("Punct B"));
}

// Two logins on one module. The second must move conZuv to company B, both in its settings and on
// the server.
TEST_F(LoginProcedure, ASecondLoginRepointsTheCompanyConnection) {
    ASSERT_EQ(attempt(world->company("sha"), QStringLiteral("ana"), QStringLiteral("parola")),
              QString());
    ASSERT_EQ(attempt(world->company("plain"), QStringLiteral("ana"), QStringLiteral("parola")),
              QString());
    EXPECT_EQ(dm->conZuv.settings().database, world->b().name());
    EXPECT_EQ(dm->glDataBase, world->b().name());
    // Asks the server itself, so the test sees where the connection really goes, not only what its
    // settings say.
    db::PgQuery probe(dm->conZuv, QStringLiteral("probe"));
    probe.setSql(QStringLiteral("select current_database()::text as db"));
    probe.open();
    EXPECT_EQ(probe.value(QStringLiteral("db")).asString(), world->b().name());
    // dsEu was open: the second login refreshed it from the new database.
    EXPECT_EQ(dm->dsEu.value(QStringLiteral("eu")).asString(), QStringLiteral("Firma B"));
}

// The company's sessions run with the planner's costly extras off, for the receipt log's
// short indexed lookups, whichever company the login points them at.
TEST_F(LoginProcedure, TheCompanySessionsRunWithTheListingsSettings) {
    // The login points the sessions at company B, and the settings are read on a session opened
    // after that.
    ASSERT_EQ(attempt(world->company("plain"), QStringLiteral("ana"), QStringLiteral("parola")),
              QString());
    db::PgQuery probe(dm->conZuv, QStringLiteral("probe"));
    probe.setSql(QStringLiteral("select current_setting('jit') as jit, "
                                "current_setting('max_parallel_workers_per_gather') as workers, "
                                "current_setting('enable_memoize') as memoize"));
    probe.open();
    EXPECT_EQ(probe.value(QStringLiteral("jit")).asString(), QStringLiteral("off"));
    EXPECT_EQ(probe.value(QStringLiteral("workers")).asString(), QStringLiteral("0"));
    EXPECT_EQ(probe.value(QStringLiteral("memoize")).asString(), QStringLiteral("off"));
}

// The company connection is repointed as soon as the directory row is found, before the password
// check. A refused password still leaves conZuv on company B with the default Prefer mode.
TEST_F(LoginProcedure, AFoundCompanyRepointsTheConnectionEvenWhenThePasswordIsRefused) {
    EXPECT_EQ(attempt(world->company("plain"), QStringLiteral("ana"), QStringLiteral("gresita")),
              QStringLiteral("User, Password eronate"));
    EXPECT_EQ(dm->conZuv.settings().database, world->b().name());
    EXPECT_EQ(dm->conZuv.settings().sslMode, db::SslMode::Prefer);
}

TEST_F(LoginProcedure, ACopyUnderAnotherNameIsAcceptedOnceTheCompanyEnablesIt) {
    // The new application is stored as "Contabil" and granted as "CONTABIL", so the title
    // "contabil" must match both without regard to case. The rows are removed at the end so other
    // tests sharing the world do not see them. A failed EXPECT does not stop the test before that.
    world->a().run(QStringLiteral(
        "insert into aplicatie_mob (aplicatie_mob, activ) values ('Contabil', true); "
        "insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ('CONTABIL', "
        "'ana', 'c')"));
    EXPECT_EQ(attempt(world->company("sha"), QStringLiteral("ana"), QStringLiteral("parola"),
                      QStringLiteral("contabil")),
              QString());
    EXPECT_EQ(dm->glUserRol, QStringLiteral("c"));
    world->a().run(
        QStringLiteral("delete from aplicatie_mob where aplicatie_mob = 'Contabil'; "
                       "delete from aplicatie_mob_emitent where aplicatie_mob = 'CONTABIL'"));
}

// The deployment's TLS settings reach both connections; without them the login's own modes stand.
TEST(ConnectionModule, TheDeploymentsTlsSettingsReachBothConnections) {
    // TdmCon takes a factory for its DeploymentConfig. The settings reach the connections only at
    // ensureConfigured, as ConnectionsAsTheModuleDeclaresThem shows.
    TdmCon strict([] {
        login::DeploymentConfig config;
        config.directoryHost = QStringLiteral("dir.example.ro");
        config.directorySslMode = QStringLiteral("verify-full");
        config.companySslMode = QStringLiteral("verify-full");
        config.rootCert = QStringLiteral("/etc/wtalvera/root.crt");
        config.channelBinding = QStringLiteral("require");
        return config;
    });
    strict.ensureConfigured();
    for (const db::PgConnection* c : {&strict.conZuvMob, &strict.conZuv}) {
        EXPECT_EQ(c->settings().sslMode, db::SslMode::VerifyFull) << c->name().toStdString();
        EXPECT_EQ(c->settings().sslRootCert, QStringLiteral("/etc/wtalvera/root.crt"));
        EXPECT_EQ(c->settings().channelBinding, QStringLiteral("require"));
    }

    // Host, port 0 and an empty password, with no TLS fields. The module's own modes then hold:
    // Require for the directory, Prefer for the company, and no channel binding.
    TdmCon plain([] {
        return login::DeploymentConfig{QStringLiteral("dir.example.ro"), 0, QString()};
    });
    plain.ensureConfigured();
    EXPECT_EQ(plain.conZuvMob.settings().sslMode, db::SslMode::Require);
    EXPECT_EQ(plain.conZuv.settings().sslMode, db::SslMode::Prefer);
    EXPECT_TRUE(plain.conZuv.settings().channelBinding.isEmpty());
}

// Deployed with the example configuration as shipped, neither connection hands the account's
// password to a relay in the network path, whether the relay refuses TLS or offers a certificate
// of its own; without a [tls] section the module says the password is not protected.
TEST(ConnectionModule, TheShippedConfigurationKeepsThePasswordFromARelay) {
    using testing_support::ImpostorServer;
    // For both kinds of impostor, a fresh module loads the example configuration at the path the
    // build passes in WTALVERA_EXAMPLE_CONFIG.
    for (const ImpostorServer::Tls tls :
         {ImpostorServer::Tls::Refused, ImpostorServer::Tls::OwnCertificate}) {
        TdmCon dm([] {
            return login::DeploymentConfig::load({QStringLiteral(WTALVERA_EXAMPLE_CONFIG)});
        });
        dm.ensureConfigured();
        EXPECT_TRUE(dm.passwordProtected());
        // Each connection in turn is sent to a local impostor with a known password. The
        // connection must fail, and the impostor must have received no password. The temporary
        // folder holds the impostor's files for one round only.
        for (db::PgConnection* connection : {&dm.conZuvMob, &dm.conZuv}) {
            QTemporaryDir dir;
            ImpostorServer relay(tls, dir.path().toStdString());
            db::ConnectionSettings settings = connection->settings();
            settings.host = QStringLiteral("127.0.0.1");
            settings.port = relay.port();
            settings.database = QStringLiteral("zuv_mob");
            settings.password = QStringLiteral("the-shared-password");
            connection->setSettings(settings);
            EXPECT_THROW(connection->exec(QStringLiteral("select 1"), {}), db::DbError);
            EXPECT_EQ(relay.passwordsReceived(), "") << connection->name().toStdString();
        }
    }
    // A configuration with no TLS settings reports the password as not protected.
    TdmCon open([] {
        return login::DeploymentConfig{QStringLiteral("dir.example.ro"), 0, QString()};
    });
    open.ensureConfigured();
    EXPECT_FALSE(open.passwordProtected());
}

// Before ensureConfigured the connections carry only the module's declared defaults and none is
// connected. Host, port and password come from the configuration only after it.
TEST(ConnectionModule, ConnectionsAsTheModuleDeclaresThem) {
    TdmCon dm([] {
        return login::DeploymentConfig{QStringLiteral("dir.example.ro"), 6432,
                                       QStringLiteral("pw")};
    });
    EXPECT_EQ(dm.conZuvMob.mode(), db::ConnectionMode::StayConnected);
    EXPECT_EQ(dm.conZuv.mode(), db::ConnectionMode::PerRequest);
    for (const db::PgConnection* c : {&dm.conZuvMob, &dm.conZuv}) {
        EXPECT_EQ(c->settings().user, QStringLiteral("zuv"));
        EXPECT_EQ(c->settings().connectTimeoutSeconds, 15);
        EXPECT_EQ(c->settings().sslMode, db::SslMode::Require);
        EXPECT_FALSE(c->isConnected()) << "nothing connects at creation";
    }
    EXPECT_EQ(dm.conZuvMob.settings().database, QStringLiteral("zuv_mob"));
    EXPECT_EQ(dm.conZuv.settings().database, QStringLiteral("zuv1")) << "a placeholder until login";
    dm.ensureConfigured();
    EXPECT_EQ(dm.conZuvMob.settings().host, QStringLiteral("dir.example.ro"));
    EXPECT_EQ(dm.conZuvMob.settings().port, 6432);
    EXPECT_EQ(dm.conZuv.settings().password, QStringLiteral("pw"));
    // The field counts of the declared datasets are part of the module's declaration, checked here
    // with the grid header colour.
    EXPECT_EQ(dm.dsEmitent.fields().size(), 65u);
    EXPECT_EQ(dm.dsEu.fields().size(), 117u);
    EXPECT_EQ(dm.GridTableViewStyleSheetDevExpress.header.background, QColor(0x31, 0x6A, 0xC5));
}

// A missing configuration file surfaces only when verifyLogin first needs it. By then glNumeFirma
// is set, but the directory connection has not been opened.
TEST_F(LoginProcedure, AMissingConfigurationIsAMessageAtTheFirstAttempt) {
    TdmCon unconfigured([]() -> login::DeploymentConfig {
        return login::DeploymentConfig::load({QStringLiteral("/nonexistent/wtalvera.ini")});
    });
    db::PgQuery lookup(unconfigured.conZuvMob, QStringLiteral("dsZuvMobil"));
    TdmCon::setUpDirectoryLookup(lookup);
    try {
        login::verifyLogin(unconfigured, lookup, QStringLiteral("wtalvera"),
                           {QStringLiteral("X"), QStringLiteral("u"), QStringLiteral("p")});
        FAIL() << "logged in without configuration";
    } catch (const core::AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Lipseste configuratia conexiunii")))
            << e.what();
    }
    EXPECT_EQ(unconfigured.glNumeFirma, QStringLiteral("X"));
    EXPECT_FALSE(unconfigured.conZuvMob.isConnected());
}

} // namespace
