#pragma once

#include <QString>

#include <stdexcept>

namespace db {

// The one error type of the database layer. The message is the text a person reads: the server's
// own primary message, libpq's connection message, or a sentence of this layer naming the field,
// parameter or table concerned. The SQLSTATE is kept for code that must tell kinds of failure apart
// (empty when the failure did not come from the server).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, QString sqlState = {}, bool connectionLost = false);
    // A call the server did not answer within `seconds`: the session was closed, and whether the
    // server finished the statement is not known.
    static DbError timedOut(int seconds);

    const QString& message() const { return m_message; }
    const QString& sqlState() const { return m_sqlState; }

    // Class 08 (connection exception), or a session that broke (the server ended it, say).
    bool isConnectionFailure() const;
    // A session that broke or was given up while in use (not a connection that never opened).
    bool isConnectionLost() const { return m_connectionLost; }
    // The call time-out ran out (see timedOut); 0 otherwise.
    int timeoutSeconds() const { return m_timeoutSeconds; }
    // Lock_not_available: a statement waited for another session's lock longer than allowed.
    bool isLockTimeout() const;

private:
    bool m_connectionLost;
    int m_timeoutSeconds = 0;
    QString m_message;
    QString m_sqlState;
};

} // namespace db
