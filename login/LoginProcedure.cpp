/*
 * Runs the login checks in a fixed order. The directory query finds the company and its database
 * address, and the company connection is repointed there. Then the password, the application and
 * the user's grant are checked in one session. Each server step goes through onServer, a scoped
 * closer shuts the check queries on every exit, and the login context is filled only after every
 * check has passed.
 */
#include "login/LoginProcedure.h"

#include "LoginFailure.h"
#include "core/AppError.h"
#include "db/PgQuery.h"
#include "login/u_dmCon.h"

#include <QCryptographicHash>

namespace login {

QString passwordForm(const QString& hashType, const QString& password) {
    if (hashType == QLatin1String("HashSHA2"))
        return QString::fromLatin1(
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
    return password;
}

QString jasProtocolFor(const QString& jasIp) {
    return jasIp.contains(QLatin1String("8080")) ? QStringLiteral("http") : QStringLiteral("https");
}

namespace {

// For role central, host h and an effectivePort of 5432, this gives serverul central (h, portul
// 5432), which starts in lower case.
QString serverName(const QString& role, const db::ConnectionSettings& settings) {
    return QStringLiteral("serverul %1 (%2, portul %3)")
        .arg(role, settings.host)
        .arg(settings.effectivePort());
}

// Runs a step of the login on `server`; a connection that fails under it is told in the
// accountant's words, libpq's text in the details.
template <typename Step> void onServer(const QString& server, Step step) {
    try {
        step();
    } catch (const db::DbError& e) {
        // Only errors that connectionTrouble recognises become an AppError, with libpq's message
        // as the details. Any other DbError is rethrown unchanged.
        if (const std::optional<QString> words = connectionTrouble(e, server))
            throw core::AppError(*words, e.message());
        throw;
    }
}

// The checks on the company's own database, once the directory has said where it lives.
void checkCompany(TdmCon& dm, db::PgQuery& dsZuvMobil, const QString& title,
                  const LoginAttempt& attempt, const QString& databaseName);

// Closes the queries that the procedure opens only for its checks, on every way out.
class CheckQueriesCloser {
public:
    CheckQueriesCloser(TdmCon& dm, db::PgQuery& dsZuvMobil)
        : m_dm(dm)
        , m_dsZuvMobil(dsZuvMobil) {}
    // Runs on a normal return and while an exception unwinds. dsAplicatieMobEmitent and dsEu are
    // not closed here, so they stay open after a successful login.
    ~CheckQueriesCloser() {
        m_dm.dsAplicatieMob.close();
        m_dm.dsEmitent.close();
        m_dsZuvMobil.close();
    }
    CheckQueriesCloser(const CheckQueriesCloser&) = delete;
    CheckQueriesCloser& operator=(const CheckQueriesCloser&) = delete;

private:
    TdmCon& m_dm;
    db::PgQuery& m_dsZuvMobil;
};

} // namespace

void verifyLogin(TdmCon& dm, db::PgQuery& dsZuvMobil, const QString& title,
                 const LoginAttempt& attempt) {
    // Set before anything can fail, so the company name is recorded even for a login that throws.
    dm.glNumeFirma = attempt.company;

    dm.ensureConfigured();

    CheckQueriesCloser closer(dm, dsZuvMobil);
    dsZuvMobil.setParam(QStringLiteral("pNumeFirma"), db::ParamValue::text(attempt.company));
    onServer(serverName(QStringLiteral("central"), dm.conZuvMob.settings()),
             [&] { dsZuvMobil.open(); });
    // An empty result ends the login before the company connection's settings are changed.
    if (dsZuvMobil.isEmpty())
        throw core::AppError(QStringLiteral("Companie inexistenta"));

    const QString databaseName = dsZuvMobil.value(0, QStringLiteral("db_name")).asString();
    // Starts from the company connection's current settings, so every field other than host, port
    // and database keeps its value.
    db::ConnectionSettings company = dm.conZuv.settings();
    company.host = dsZuvMobil.value(0, QStringLiteral("ip")).asString();
    company.port = static_cast<int>(dsZuvMobil.value(0, QStringLiteral("port")).asInteger());
    company.database = databaseName;
    dm.conZuv.setSettings(company);
    onServer(serverName(QStringLiteral("companiei"), company),
             [&] { checkCompany(dm, dsZuvMobil, title, attempt, databaseName); });
}

namespace {

void checkCompany(TdmCon& dm, db::PgQuery& dsZuvMobil, const QString& title,
                  const LoginAttempt& attempt, const QString& databaseName) {
    // The company's checks share one session rather than opening one each.
    const db::PgConnection::Hold session(dm.conZuv);

    // Closed before its parameters change, so that open runs again with the new ones.
    dm.dsEmitent.close();
    dm.dsEmitent.setParam(QStringLiteral("pEmitent"), db::ParamValue::text(attempt.user));
    // The directory row is still readable here, because the closer acts only when verifyLogin
    // returns.
    const QString hashType = dsZuvMobil.value(0, QStringLiteral("pw_hash_type")).asString();
    dm.dsEmitent.setParam(QStringLiteral("pP"),
                          db::ParamValue::text(passwordForm(hashType, attempt.password)));
    dm.dsEmitent.open();
    if (dm.dsEmitent.isEmpty())
        throw core::AppError(QStringLiteral("User, Password eronate"));

    dm.dsAplicatieMob.close();
    dm.dsAplicatieMob.setParam(QStringLiteral("pAplicatieMob"), db::ParamValue::text(title));
    dm.dsAplicatieMob.open();
    if (dm.dsAplicatieMob.isEmpty())
        throw core::AppError(QStringLiteral("Aplicatia ") + title +
                             QStringLiteral(" nu este disponibila"));

    dm.dsAplicatieMobEmitent.close();
    dm.dsAplicatieMobEmitent.setParam(QStringLiteral("pEmitent"),
                                      db::ParamValue::text(attempt.user));
    dm.dsAplicatieMobEmitent.setParam(QStringLiteral("pAplicatieMob"), db::ParamValue::text(title));
    dm.dsAplicatieMobEmitent.open();
    if (dm.dsAplicatieMobEmitent.isEmpty())
        throw core::AppError(QStringLiteral("Aplicatia ") + title +
                             QStringLiteral(" nu este disponibila pentru user-ul ") + attempt.user);

    // Written only after all three checks pass; a failed check leaves these fields as they were.
    dm.glUser = attempt.user;
    dm.glUserPass = attempt.password;
    dm.glDataBase = databaseName;
    dm.glUserRol = dm.dsAplicatieMobEmitent.value(0, QStringLiteral("rol")).asString();
    dm.glEuPL = dm.dsEmitent.value(0, QStringLiteral("eu_punct_lucru")).asString();

    // dsEu is not closed by the closer and may still be open from an earlier login, in which case
    // it is refreshed instead of reopened.
    if (dm.dsEu.isOpen())
        dm.dsEu.refresh();
    else
        dm.dsEu.open();
    // An empty dsEu gives an empty address, which jasProtocolFor maps to https because it contains
    // no 8080.
    dm.glJasIP =
        dm.dsEu.isEmpty() ? QString() : dm.dsEu.value(0, QStringLiteral("jas_ip")).asString();
    dm.glJasProtocol = jasProtocolFor(dm.glJasIP);
}

} // namespace

} // namespace login
