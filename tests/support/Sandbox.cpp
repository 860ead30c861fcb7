/*
 * Builds sandbox connection settings from environment variables and runs SQL. Each runSql or
 * scalar call opens its own StayConnected connection and drops it when the call ends.
 * ScratchDatabase creates a uniquely named database from zuv_template through the zuv_mob database
 * and drops it in its destructor.
 */
#include "support/Sandbox.h"

#include "db/DbError.h"
#include "db/PgConnection.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QByteArray>
#include <QCoreApplication>

#include <unistd.h>

namespace testing_support {

namespace {

QString requiredVariable(const char* name) {
    const QByteArray value = qgetenv(name);
    // An empty variable counts as unset. The test is marked failed, then the throw stops the
    // caller.
    if (value.isEmpty()) {
        ADD_FAILURE() << name << " is not set: run the tests through scripts/test, which starts "
                      << "the sandbox server (scripts/pg-sandbox).";
        throw std::runtime_error("sandbox not available");
    }
    return QString::fromUtf8(value);
}

db::ConnectionSettings settingsOnPort(const char* portVariable, const QString& database) {
    db::ConnectionSettings s;
    s.host = requiredVariable("WTALVERA_PG_HOST");
    // toInt gives 0 for text that is not a number.
    s.port = requiredVariable(portVariable).toInt();
    s.user = QStringLiteral("zuv");
    s.password = requiredVariable("WTALVERA_PG_PASSWORD");
    s.database = database;
    s.sslMode = db::SslMode::Prefer;
    s.applicationName = QStringLiteral("wtalvera-tests");
    return s;
}

} // namespace

db::ConnectionSettings sandboxSettings(const QString& database) {
    // As a careful deployment connects: the server verified against the sandbox's own authority,
    // and no password exchange but one bound to the TLS channel.
    db::ConnectionSettings s = settingsOnPort("WTALVERA_PG_PORT", database);
    // Overrides the Prefer set by settingsOnPort. The plain-port variant keeps Prefer.
    s.sslMode = db::SslMode::VerifyFull;
    s.sslRootCert = requiredVariable("WTALVERA_PG_ROOTCERT");
    s.channelBinding = QStringLiteral("require");
    return s;
}

db::ConnectionSettings sandboxSettingsWithoutTls(const QString& database) {
    return settingsOnPort("WTALVERA_PG_PORT_NOTLS", database);
}

void runSql(const db::ConnectionSettings& settings, const QString& sql) {
    db::PgConnection connection(QStringLiteral("admin"), db::ConnectionMode::StayConnected,
                                settings);
    connection.execScript(sql);
}

QString scalar(const db::ConnectionSettings& settings, const QString& sql) {
    db::PgConnection connection(QStringLiteral("admin"), db::ConnectionMode::StayConnected,
                                settings);
    const db::ResultSet result = connection.execScript(sql);
    // No row or no column gives empty text, and a NULL value also gives empty text.
    if (result.rows.empty() || result.rows.front().empty())
        return {};
    return result.rows.front().front().value_or(QString());
}

ScratchDatabase::ScratchDatabase(const QString& prefix) {
    // The counter is atomic, so threads in one process get distinct names, and the pid separates
    // processes. Two fixtures in process 4312 get t_4312_0 and t_4312_1.
    static QAtomicInt counter;
    m_name =
        QStringLiteral("%1_%2_%3").arg(prefix).arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
    // The statement runs in zuv_mob because the new database does not exist yet.
    runSql(sandboxSettings(QStringLiteral("zuv_mob")),
           QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE zuv_template").arg(m_name));
}

ScratchDatabase::~ScratchDatabase() {
    try {
        // WITH (FORCE) ends sessions still open in the database, such as a fixture's connection.
        runSql(sandboxSettings(QStringLiteral("zuv_mob")),
               QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
    } catch (const std::exception& e) {
        // A throw from a destructor would terminate the run, so the failure is recorded instead.
        ADD_FAILURE() << "could not drop " << m_name.toStdString() << ": " << e.what();
    }
}

void ScratchDatabase::run(const QString& sql) const {
    runSql(settings(), sql);
}

} // namespace testing_support
