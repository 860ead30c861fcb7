#pragma once

#include <QString>
#include <QStringList>

namespace login {

// Where the directory database lives and the password of the "zuv" account: deployment settings,
// kept in an INI file (wtalvera.ini):
//
//   [directory]
//   host = db.example.ro        ; required
//   port = 5432                 ; optional, 5432 when absent
//   [account]
//   password = ...              ; optional: without it, libpq's password file is used
//   [limits]
//   lock_timeout = 30           ; optional: seconds a call waits for another user's lock
//   call_timeout = 600          ; optional: seconds a call may go without the server's answer
//   [tls]                       ; optional: without it, require (directory) and prefer (company)
//   directory_mode = verify-full
//   company_mode = verify-full
//   root_cert = /etc/wtalvera/root.crt
//   channel_binding = require
//
// The first file of the search list that exists is read.
struct DeploymentConfig {
    QString directoryHost;
    int directoryPort = 0;
    QString password;
    int lockTimeoutSeconds = 30;
    int callTimeoutSeconds = 600;
    // Empty: the connection's own default.
    QString directorySslMode{};
    QString companySslMode{};
    QString rootCert{};
    QString channelBinding{};
    // The file has a [tls] section with at least one setting.
    bool hasTlsSection = false;

    // Whether a relay in the network path is kept from the account's password on the connection:
    // the server's certificate verified (verify-ca, verify-full), or channel binding required.
    bool protectsDirectory() const;
    bool protectsCompany() const;

    static constexpr const char* fileName = "wtalvera.ini";

    // Beside the executable, then the system configuration folder (/etc/wtalvera).
    static QStringList defaultSearchList();
    // Throws core::AppError with a message naming the files looked for, or the file and the fault.
    static DeploymentConfig load(const QStringList& searchList = defaultSearchList());
};

} // namespace login
