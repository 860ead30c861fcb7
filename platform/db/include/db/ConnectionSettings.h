#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace db {

// How a connection negotiates TLS; the names are libpq's sslmode values.
enum class SslMode {
    Require,    // TLS or no connection at all
    Prefer,     // TLS when the server offers it, plain otherwise
    VerifyCa,   // TLS with a certificate signed by the root certificate
    VerifyFull, // the same, and made out to the host connected to
};

QString sslModeName(SslMode mode);
// The mode of a libpq sslmode name, nullopt for any other text.
std::optional<SslMode> sslModeFromName(const QString& name);

struct ConnectionSettings {
    QString host; // empty: libpq's default (the local socket)
    int port = 0; // 0: the default port, 5432
    QString database;
    QString user;
    QString password; // empty: libpq looks in its password file
    SslMode sslMode = SslMode::Require;
    // The certificate authority's certificate the server is verified against (libpq's sslrootcert);
    // empty: libpq's default (~/.postgresql/root.crt).
    QString sslRootCert;
    // libpq's channel_binding: "require" accepts no password exchange but SCRAM bound to the TLS
    // channel, which a relay in the middle cannot complete; empty: libpq's default (prefer).
    QString channelBinding;
    int connectTimeoutSeconds = 15;
    // How long a statement waits for a lock another session holds before it fails (0: for ever).
    int lockTimeoutSeconds = 30;
    // How long a call may go without the server's answer (sending included) before the session is
    // given up: a server or network path that stops answering without closing the connection.
    int callTimeoutSeconds = 600;
    QString applicationName;
    // Server settings for every session of the connection (name, value), as the statements that
    // run on it need them; see where the connection is configured for why.
    std::vector<std::pair<QString, QString>> sessionOptions;

    int effectivePort() const { return port == 0 ? 5432 : port; }

    bool operator==(const ConnectionSettings&) const = default;
};

} // namespace db
