/*
 * Converts between the TLS modes and their libpq sslmode names. A name read from configuration
 * either matches one mode exactly or gives no mode at all, so the caller decides the default;
 * TdmCon::ensureConfigured falls back to Require or Prefer with value_or.
 */
#include "db/ConnectionSettings.h"

namespace db {

QString sslModeName(SslMode mode) {
    switch (mode) {
    case SslMode::Require:
        return QStringLiteral("require");
    case SslMode::Prefer:
        return QStringLiteral("prefer");
    case SslMode::VerifyCa:
        return QStringLiteral("verify-ca");
    case SslMode::VerifyFull:
        return QStringLiteral("verify-full");
    }
    // Reached only for a value outside the listed cases.
    return QStringLiteral("require");
}

std::optional<SslMode> sslModeFromName(const QString& name) {
    for (SslMode mode :
         {SslMode::Require, SslMode::Prefer, SslMode::VerifyCa, SslMode::VerifyFull}) {
        // The comparison is exact and case-sensitive: "Require" or an empty name matches no mode.
        if (sslModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

} // namespace db
