#pragma once

#include "db/PgConnection.h"
#include "db/PgQuery.h"
#include "login/DeploymentConfig.h"
#include "ui/GridStyleSheet.h"

#include <QObject>
#include <QString>

#include <functional>

// The connection module: the two database connections, the queries the login runs on the company
// database, the grid style sheet, and the login context that a successful login leaves behind.
// Connections open on first use; nothing here connects at creation.
class TdmCon : public QObject {
    Q_OBJECT

public:
    using ConfigSource = std::function<login::DeploymentConfig()>;

    // `config` is asked for the deployment settings the first time a login needs them.
    explicit TdmCon(
        ConfigSource config = [] { return login::DeploymentConfig::load(); },
        QObject* parent = nullptr);

    // Applies the deployment settings (directory address, account password, limits, TLS) to both
    // connections, once. The TLS modes are the deployment's, else require for the directory and
    // prefer for the company. Throws core::AppError when they cannot be had.
    void ensureConfigured();
    // Whether the deployment's TLS settings keep the account's password from a relay in the
    // network path on both connections (false until configured).
    bool passwordProtected() const { return m_passwordProtected; }

    // The directory connection: stays connected once opened.
    db::PgConnection conZuvMob;
    // The company connection: pointed at the company's database at login; opens for each request.
    db::PgConnection conZuv;
    // The server settings every session of the company connection runs with.
    static std::vector<std::pair<QString, QString>> companySessionOptions();

    // Sets up the directory lookup the login dialog owns (dsZuvMobil): the company's row in
    // m_firma by its name (pNumeFirma), with the login's fields.
    static void setUpDirectoryLookup(db::PgQuery& dsZuvMobil);

    db::PgQuery dsEmitent;
    db::PgQuery dsAplicatieMob;
    db::PgQuery dsAplicatieMobEmitent;
    db::PgQuery dsEu;

    // The login context.
    QString glNumeFirma;
    QString glUser;
    QString glUserPass;
    QString glDataBase;
    QString glUserRol;
    QString glEuPL;
    QString glJasIP;
    QString glJasProtocol;

    const ui::GridStyleSheet GridTableViewStyleSheetDevExpress;

private:
    ConfigSource m_config;
    bool m_configured = false;
    bool m_passwordProtected = false;
};
