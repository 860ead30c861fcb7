#pragma once

#include "db/PgFunctionCall.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace db {
class PgConnection;
}

namespace receipts {

// The message for a log row whose receipt document exists already: its date in the locale's short
// date format and its number.
QString alreadyImportedMessage(const QDate& documentDate, const QString& documentNumber,
                               const QLocale& locale = QLocale::system());

// A logged receipt as generation names it to the server.
struct LoggedReceipt {
    QDate date;
    QString nr;
    bool imported = false; // its receipt document exists already
};

// What a walk over many receipts tells its caller, and asks it.
struct GenerationWalk {
    // Before each receipt, imported or not, with its place in the list: false stops the walk there.
    std::function<bool(std::size_t index)> reached;
    // After each document made, with the count of receipts walked past so far.
    std::function<void(std::size_t walked)> generated;
};

// The server's generation of receipt documents from logged receipts, on behalf of a user.
class ReceiptGeneration {
public:
    explicit ReceiptGeneration(db::PgConnection& connection);

    // The document of one logged receipt. Throws db::DbError with the server's refusal.
    void generate(const QString& user, const QDate& date, const QString& nr);

    // The documents of the receipts not imported yet, in the list's order, on one session. The
    // documents made stay made when the walk is stopped or a call fails (which throws).
    void generateAll(const QString& user, const std::vector<LoggedReceipt>& receipts,
                     const GenerationWalk& walk);

    // The generation function, on the connection given; its parameters are pEmitent (long text),
    // pDataChInc (date) and pNrChInc (long text).
    db::PgFunctionCall o_generare_incasare_deb_cred_diversi;

private:
    db::PgConnection& m_connection;
};

} // namespace receipts
