/*
 * Builds the login world that the whole test program shares. It is made of two scratch company
 * databases filled with users, applications and grants, plus rows in the zuv_mob directory's
 * m_firma table that point at them with different password-hash types. get creates the world on
 * first use, and a global gtest environment releases it after all tests; its destructor then
 * deletes the directory rows. company maps short keys to row names, and makeConnectionModule
 * builds a TdmCon whose config points at the sandbox directory, optionally with full TLS.
 */
#include "login/LoginFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace testing_support {

namespace {

// Null until the first get, and null again after release.
LoginWorld* world = nullptr;

// Suffixes of the company rows; "sha" is listed, but company answers it first with " SHA" in
// capitals.
const char* keys[] = {"sha", "plain", "lowerhash", "emptyhash", "nullhash", "nullport", "nodb"};

} // namespace

// A get after release builds a fresh world, with new scratch databases and new directory rows.
LoginWorld& LoginWorld::get() {
    if (!world)
        world = new LoginWorld();
    return *world;
}

void LoginWorld::release() {
    delete world;
    world = nullptr;
}

// The process id in the prefix keeps this process's m_firma rows distinct, and the destructor
// deletes rows by that prefix.
LoginWorld::LoginWorld()
    : m_prefix(QStringLiteral("Firma %1").arg(getpid()))
    , m_a(std::make_unique<ScratchDatabase>(QStringLiteral("login_a")))
    , m_b(std::make_unique<ScratchDatabase>(QStringLiteral("login_b"))) {
    // In company A, ana and gol have grants on wtalvera and fara has none; passwords are stored as
    // SHA-256 hex, matching the HashSHA2 row.
    m_a->run(QStringLiteral(R"(
        insert into emitent (emitent, operator_parola, eu_punct_lucru) values
            ('ana', encode(sha256('parola'::bytea), 'hex'), 'Punct Cluj'),
            ('fara', encode(sha256('parola'::bytea), 'hex'), null),
            ('gol', encode(sha256(''::bytea), 'hex'), 'Punct Gol');
        insert into aplicatie_mob (aplicatie_mob, activ) values ('WTALVERA', true), ('Inactiva', false);
        insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values
            ('wtalvera', 'ana', 'admin'), ('wtalvera', 'gol', null), ('inactiva', 'ana', 'x');
        insert into eu (eu, jas_ip) values ('Firma A', '10.1.1.1:8080');
    )"));
    // Company B stores ana's password as plain text. It backs the plain, lowerhash, emptyhash,
    // nullhash and nullport rows, while only the sha row points at company A.
    m_b->run(QStringLiteral(R"(
        insert into emitent (emitent, operator_parola, eu_punct_lucru) values ('ana', 'parola', 'Punct B');
        insert into aplicatie_mob (aplicatie_mob, activ) values ('wtalvera', true);
        insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ('WtAlVeRa', 'ana', 'operator');
        insert into eu (eu, jas_ip) values ('Firma B', 'rapoarte.firma.ro');
    )"));
    const db::ConnectionSettings s = m_a->settings();
    const QString host = s.host;
    const QString port = QString::number(s.port);
    // %1 is the sha row's full name, %2 the prefix, %3 and %4 the host and port, and %5 and %6 the
    // two database names; the nodb row names a database this fixture does not create.
    runSql(
        sandboxSettings(QStringLiteral("zuv_mob")),
        QStringLiteral("insert into m_firma (nume_firma, ip, port, db_name, pw_hash_type) values "
                       "('%1', '%3', %4, '%5', 'HashSHA2'), "
                       "('%2 plain', '%3', %4, '%6', 'plain'), "
                       "('%2 lowerhash', '%3', %4, '%6', 'hashsha2'), "
                       "('%2 emptyhash', '%3', %4, '%6', ''), "
                       "('%2 nullhash', '%3', %4, '%6', null), "
                       "('%2 nullport', '%3', null, '%6', 'HashSHA2'), "
                       "('%2 nodb', '%3', %4, 'baza_care_nu_exista', 'HashSHA2')")
            .arg(company("sha"), m_prefix, host, port, m_a->name(), m_b->name()));
}

// A cleanup failure is recorded as a test failure instead of escaping the destructor.
LoginWorld::~LoginWorld() {
    try {
        runSql(sandboxSettings(QStringLiteral("zuv_mob")),
               QStringLiteral("delete from m_firma where nume_firma like '%1%%'").arg(m_prefix));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "could not clean the directory: " << e.what();
    }
}

// An unknown key records a test failure and returns an empty name.
QString LoginWorld::company(const char* key) const {
    if (qstrcmp(key, "sha") == 0)
        return m_prefix + QStringLiteral(" SHA");
    for (const char* k : keys) {
        if (qstrcmp(key, k) == 0)
            return m_prefix + QLatin1Char(' ') + QString::fromLatin1(k);
    }
    ADD_FAILURE() << "no company " << key;
    return {};
}

std::unique_ptr<TdmCon> LoginWorld::makeConnectionModule(Tls tls) {
    // tls is captured by value. With Tls::Protected, both connections use verify-full with the
    // sandbox's root certificate and require channel binding.
    return std::make_unique<TdmCon>([tls] {
        const db::ConnectionSettings s = sandboxSettings(QStringLiteral("zuv_mob"));
        login::DeploymentConfig config;
        config.directoryHost = s.host;
        config.directoryPort = s.port;
        config.password = s.password;
        if (tls == Tls::Protected) {
            config.hasTlsSection = true;
            config.directorySslMode = config.companySslMode = QStringLiteral("verify-full");
            config.rootCert = s.sslRootCert;
            config.channelBinding = QStringLiteral("require");
        }
        return config;
    });
}

} // namespace testing_support

namespace {

// Removes the shared databases and directory rows once the program's tests have run.
class LoginWorldCleanup : public ::testing::Environment {
public:
    // Runs once after all tests of the program, deleting the world and with it the directory rows.
    void TearDown() override { testing_support::LoginWorld::release(); }
};

[[maybe_unused]] ::testing::Environment* const cleanup =
    ::testing::AddGlobalTestEnvironment(new LoginWorldCleanup);

} // namespace
