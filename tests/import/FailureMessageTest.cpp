// The accountant's words for a failed call, by what was being done.
#include "import/FailureMessage.h"
#include "core/AppError.h"
#include "db/DbError.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using receipts::Action;

namespace {

const QString lost =
    QStringLiteral("Serverul nu a raspuns in 7 de secunde; legatura a fost inchisa. ");
const QString busy = QStringLiteral(
    "Alt utilizator lucreaza acum cu aceleasi date (preia un fisier sau genereaza aceleasi "
    "incasari); nimic nu a fost schimbat. Incercati din nou peste putin timp");

struct Case {
    Action action;
    QString afterTimeOut;
};

TEST(FailureMessage, ATimeOutSaysWhatMayHaveBeenKept) {
    const Case cases[] = {
        {Action::Listing, QStringLiteral("Nimic nu a fost schimbat; apasati din nou \"Cauta\"")},
        {Action::DryRun, QStringLiteral("Verificarea nu a inregistrat nimic")},
        {Action::Intake,
         QStringLiteral("Verificati lista incasarilor inainte de a relua operatia")},
        {Action::Generation,
         QStringLiteral("Verificati lista incasarilor inainte de a relua operatia")},
        {Action::GridEdit,
         QStringLiteral("Verificati lista incasarilor inainte de a relua operatia")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        EXPECT_EQ(receipts::failureMessage(db::DbError::timedOut(7), c.action),
                  lost + c.afterTimeOut);
        // Wherever the database's error lies in a chain.
        try {
            try {
                throw db::DbError::timedOut(7);
            } catch (...) {
                std::throw_with_nested(std::runtime_error("outer"));
            }
        } catch (const std::exception& e) {
            EXPECT_EQ(receipts::failureMessage(e, c.action), lost + c.afterTimeOut);
        }
        // Another user's lock: nothing changed, whatever was being done.
        EXPECT_EQ(receipts::failureMessage(
                      db::DbError(QStringLiteral("canceling statement due to lock timeout"),
                                  QStringLiteral("55P03")),
                      c.action),
                  busy);
    }
}

TEST(FailureMessage, EveryOtherFailureKeepsItsOwnMessage) {
    EXPECT_EQ(receipts::failureMessage(
                  db::DbError(QStringLiteral("Factura F9 nu exista"), QStringLiteral("P0001")),
                  Action::Generation),
              QStringLiteral("Factura F9 nu exista"));
    EXPECT_EQ(receipts::failureMessage(
                  db::DbError(QStringLiteral("connection refused"), QStringLiteral("08001")),
                  Action::Intake),
              QStringLiteral("connection refused"));
    EXPECT_EQ(receipts::failureMessage(core::AppError(QStringLiteral("Nu aveti inregistrari")),
                                       Action::Listing),
              QStringLiteral("Nu aveti inregistrari"));
}

TEST(FailureMessage, TheDatabaseLayerAloneSaysNothingOfReceipts) {
    const db::DbError error = db::DbError::timedOut(7);
    EXPECT_EQ(error.message(),
              QStringLiteral("Serverul nu a raspuns in 7 de secunde; legatura a fost inchisa"));
    EXPECT_TRUE(error.isConnectionFailure());
    EXPECT_EQ(error.timeoutSeconds(), 7);
}

TEST(FailureMessage, WorkThatFailsComesOutInTheseWords) {
    try {
        receipts::inAccountantWords(Action::DryRun, [] { throw db::DbError::timedOut(7); });
        FAIL() << "nothing thrown";
    } catch (const core::AppError& e) {
        EXPECT_EQ(e.message(), lost + QStringLiteral("Verificarea nu a inregistrat nimic"));
    }
}

} // namespace
