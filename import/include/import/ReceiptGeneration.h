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
    QString problem;       // what the server noted of it (err_ins_zuv); it makes no document then
};

// A receipt as a message names it: "incasarea din <date> cu numarul <nr>", or, when its date or
// number is blank, by its place in the list walked ("randul <position> din lista", from 1).
QString receiptInList(const LoggedReceipt& receipt, std::size_t position,
                      const QLocale& locale = QLocale::system());

// What is said of the receipts a walk passed over for their problems (`passedOver`, places in
// `receipts`): how many and which in the text, each with its problem in the details.
struct PassedOver {
    QString text;
    QString details;
};
PassedOver passedOverMessage(const std::vector<LoggedReceipt>& receipts,
                             const std::vector<std::size_t>& passedOver,
                             const QLocale& locale = QLocale::system());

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

    // The documents of the receipts not imported yet, in the list's order, on one session. A
    // receipt with a problem noted is passed over, not sent: its place in the list is returned
    // among those passed over. The documents made stay made when the walk is stopped or a call
    // fails (which throws).
    std::vector<std::size_t> generateAll(const QString& user,
                                         const std::vector<LoggedReceipt>& receipts,
                                         const GenerationWalk& walk);

    // The generation function, on the connection given; its parameters are pEmitent (long text),
    // pDataChInc (date) and pNrChInc (long text).
    db::PgFunctionCall o_generare_incasare_deb_cred_diversi;

private:
    db::PgConnection& m_connection;
};

} // namespace receipts
