/*
 * Describes a failed database call by its message, its SQLSTATE code and whether the session was
 * lost, so that callers can tell a lock wait that ran out from a broken connection.
 */
#include "db/DbError.h"

namespace db {

DbError::DbError(const QString& message, QString sqlState, bool connectionLost)
    : std::runtime_error(message.toStdString())
    , m_connectionLost(connectionLost)
    , m_message(message)
    , m_sqlState(std::move(sqlState)) {}

DbError DbError::timedOut(int seconds) {
    // Tagged with SQLSTATE 08006 and marked as lost, so isConnectionFailure holds for it just as
    // for a connection libpq reports broken.
    DbError error(QStringLiteral("Serverul nu a raspuns in %1 de secunde; legatura a fost inchisa")
                      .arg(seconds),
                  QStringLiteral("08006"), true);
    error.m_timeoutSeconds = seconds;
    return error;
}

bool DbError::isLockTimeout() const {
    return m_sqlState == QLatin1String("55P03");
}

bool DbError::isConnectionFailure() const {
    // Any code of class 08 counts, as does an error whose session was dropped even without a code;
    // PgConnection::read retries once on this.
    return m_connectionLost || m_sqlState.startsWith(QLatin1String("08"));
}

} // namespace db
