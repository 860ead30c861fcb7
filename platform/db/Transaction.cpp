#include "db/Transaction.h"

#include "db/DbError.h"

namespace db {

Transaction::Transaction(PgConnection& connection)
    : m_connection(connection)
    , m_hold(connection) {
    m_connection.exec(QStringLiteral("BEGIN"), {});
}

Transaction::~Transaction() {
    try {
        rollback();
    } catch (const DbError&) {
        // The session is gone or broken; the server ends the transaction with it.
    }
}

void Transaction::commit() {
    if (!m_open)
        return;
    m_open = false;
    m_connection.exec(QStringLiteral("COMMIT"), {});
}

void Transaction::rollback() {
    if (!m_open)
        return;
    m_open = false;
    if (m_connection.isConnected())
        m_connection.exec(QStringLiteral("ROLLBACK"), {});
}

} // namespace db
