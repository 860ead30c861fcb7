#pragma once

#include "db/PgConnection.h"

namespace db {

// A transaction on one session of a connection: begun when made, rolled back when it goes unless
// committed. While it lives, a per-request connection keeps its session.
class Transaction {
public:
    explicit Transaction(PgConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DbError when the server refuses the commit (the transaction is then over).
    void commit();
    void rollback();

private:
    PgConnection& m_connection;
    PgConnection::Hold m_hold;
    bool m_open = true;
};

} // namespace db
