// The accountant's words for a failed call, by what was being done and how far it got.
#include "import/FailureMessage.h"
#include "core/AppError.h"
#include "db/DbError.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLocale>

using receipts::Action;

namespace {

// The factory is given 7 seconds, and the expected time-out messages below lead with timedOutLead,
// which holds that same 7. TheDatabaseLayerAloneSaysNothingOfReceipts checks the factory's own
// text.
const db::DbError timedOut = db::DbError::timedOut(7);
// 08006 is the SQLSTATE class-08 code for a connection failure. The expected messages treat this
// error as a connection lost mid-call.
const db::DbError lost(QStringLiteral("server closed the connection unexpectedly"),
                       QStringLiteral("08006"), true);
// 08001 is the SQLSTATE for a client that could not establish a connection. With Generation it is
// worded as "nothing was changed", unlike the lost connection.
const db::DbError unreachable(QStringLiteral("connection to server failed: Connection refused"),
                              QStringLiteral("08001"));
// 55P03 is PostgreSQL's lock_not_available. AnotherUsersLockChangedNothing expects it worded as
// another user's work, whatever the action.
const db::DbError locked(QStringLiteral("Datele sunt folosite acum de alta sesiune"),
                         QStringLiteral("55P03"));

// Each lead ends in ". ", so an expected message is the lead concatenated directly with the
// action's own sentence.
const QString timedOutLead =
    QStringLiteral("Serverul nu a raspuns in 7 de secunde; legatura a fost inchisa. ");
const QString lostLead = QStringLiteral("Legatura cu serverul s-a pierdut. ");
const QString unreachableLead = QStringLiteral("Serverul nu poate fi contactat. ");
// otherUser has no closing punctuation: the single-receipt case appends "; nimic nu a fost
// schimbat..." and the walk case appends "; aceasta incasare nu a fost generata...".
const QString otherUser = QStringLiteral(
    "Alt utilizator lucreaza acum cu aceleasi date (preia un fisier sau genereaza aceleasi "
    "incasari)");

// The error as the intake's COMMIT throws it when the connection failed under it.
template <typename Error> std::exception_ptr duringCommit(const Error& error) {
    // The inner throw and throw_with_nested make an OutcomeUnknown that carries the database error
    // as its nested exception. The outer catch captures that composite as an exception_ptr so
    // wordsFor can rethrow it later.
    try {
        try {
            throw error;
        } catch (...) {
            std::throw_with_nested(receipts::OutcomeUnknown());
        }
    } catch (...) {
        return std::current_exception();
    }
}

// Rethrowing and catching by const std::exception& hands worded the OutcomeUnknown through its
// base reference, with the nested database error still attached.
QString wordsFor(std::exception_ptr error, Action action) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return receipts::worded(e, action).message;
    }
}

// Each case pairs an action with an error and gives the whole expected sentence. The same error
// words differently by action: lost with Intake says nothing was recorded, while lost with
// Generation says the outcome is unknown.
TEST(FailureMessage, AFailedConnectionSaysWhatWasKept) {
    struct Case {
        Action action;
        const db::DbError* error;
        QString said;
    };
    // This is the shared tail for the two cases whose outcome is unknown: Generation on a lost
    // connection and GridEdit on a time-out.
    const QString check =
        QStringLiteral("verificati lista incasarilor inainte de a relua operatia");
    const Case cases[] = {
        {Action::Listing, &timedOut,
         timedOutLead + QStringLiteral("Nimic nu a fost schimbat; apasati din nou \"Cauta\"")},
        {Action::Listing, &unreachable,
         unreachableLead + QStringLiteral("Nimic nu a fost schimbat; apasati din nou \"Cauta\"")},
        {Action::ListingAfterChange, &lost,
         lostLead + QStringLiteral("Operatia a fost facuta, dar lista incasarilor nu a putut fi "
                                   "citita din nou; apasati \"Cauta\"")},
        {Action::DryRun, &timedOut,
         timedOutLead + QStringLiteral("Verificarea nu a inregistrat nimic")},
        {Action::Intake, &timedOut,
         timedOutLead +
             QStringLiteral("Nimic nu a fost inregistrat; fisierul poate fi preluat din nou")},
        {Action::Intake, &lost,
         lostLead +
             QStringLiteral("Nimic nu a fost inregistrat; fisierul poate fi preluat din nou")},
        {Action::Generation, &lost,
         lostLead + QStringLiteral("Nu se stie daca documentul a fost facut; ") + check},
        {Action::Generation, &unreachable,
         unreachableLead + QStringLiteral("Nimic nu a fost schimbat")},
        {Action::GridEdit, &timedOut,
         timedOutLead + QStringLiteral("Nu se stie daca modificarea a fost salvata; ") + check},
    };
    for (const Case& c : cases) {
        // Labels any failure in this iteration with the expected text, so a mismatch names its
        // case.
        SCOPED_TRACE(c.said.toStdString());
        const receipts::Worded words = receipts::worded(*c.error, c.action);
        EXPECT_EQ(words.message, c.said);
        // The technical text stays behind the sentence, but for the time-out, which says it all.
        EXPECT_EQ(words.details, c.error == &timedOut ? QString() : c.error->message());
    }
}

// A cut during the intake's COMMIT cannot be reported as "nothing recorded", unlike the plain
// Intake cases above. Both the lost and the timed-out errors get the same unknown-outcome tail
// after their own lead.
TEST(FailureMessage, ACommitCutOffCannotBeToldKept) {
    const QString unknown = QStringLiteral(
        "Preluarea era in curs de confirmare: nu se stie daca randurile au fost inregistrate. "
        "Apasati \"Cauta\" si verificati lista incasarilor inainte de a prelua fisierul din nou");
    EXPECT_EQ(wordsFor(duringCommit(lost), Action::Intake), lostLead + unknown);
    EXPECT_EQ(wordsFor(duringCommit(timedOut), Action::Intake), timedOutLead + unknown);
}

TEST(FailureMessage, AnotherUsersLockChangedNothing) {
    // ListingAfterChange is left out of this list; for these five actions the lock gives one
    // sentence and no technical details.
    for (const Action action :
         {Action::Listing, Action::Intake, Action::DryRun, Action::Generation, Action::GridEdit}) {
        const receipts::Worded words = receipts::worded(locked, action);
        EXPECT_EQ(words.message,
                  otherUser + QStringLiteral("; nimic nu a fost schimbat. Incercati din nou "
                                             "peste putin timp"));
        EXPECT_TRUE(words.details.isEmpty());
    }
}

TEST(FailureMessage, EveryOtherFailureKeepsItsOwnMessage) {
    // P0001 is the SQLSTATE of a PL/pgSQL RAISE EXCEPTION. It is neither a connection failure nor
    // a lock, so its server message comes out unchanged.
    const db::DbError refused(QStringLiteral("Factura F9 nu exista"), QStringLiteral("P0001"));
    EXPECT_EQ(receipts::failureMessage(refused, Action::Generation), refused.message());
    EXPECT_EQ(receipts::failureMessage(core::AppError(QStringLiteral("Nu aveti inregistrari")),
                                       Action::Listing),
              QStringLiteral("Nu aveti inregistrari"));
    // Wherever the database's error lies in a chain.
    try {
        // The database error is nested inside a runtime_error. failureMessage still finds it and
        // words it for DryRun, rather than using the outer "outer" text.
        try {
            throw lost;
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception& e) {
        EXPECT_EQ(receipts::failureMessage(e, Action::DryRun),
                  lostLead + QStringLiteral("Verificarea nu a inregistrat nimic"));
    }
}

// walkFailure prefixes a count of the documents already made and where the walk stopped, then the
// same wording a single receipt would get.
TEST(FailureMessage, AStoppedWalkCountsTheDocumentsMade) {
    const QDate date(2026, 2, 3);
    // The date goes through the system locale's short format, so the expected text matches on
    // whatever locale the test runs under.
    const QString receipt = QStringLiteral("incasarea din %1 cu numarul CH7")
                                .arg(QLocale::system().toString(date, QLocale::ShortFormat));
    const QString where =
        QStringLiteral(", apoi generarea s-a oprit la ") + receipt + QStringLiteral(". ");
    // With 0 documents made there is no prefix, and the message equals failureMessage for
    // Generation.
    EXPECT_EQ(receipts::walkFailure(locked, 0, receipt).message,
              receipts::failureMessage(locked, Action::Generation))
        << "nothing made: as for one receipt";
    // With 1 document the prefix is singular ("un document"), and the lock's tail names this
    // receipt instead of "nimic nu a fost schimbat".
    EXPECT_EQ(receipts::walkFailure(locked, 1, receipt).message,
              QStringLiteral("A fost generat un document") + where + otherUser +
                  QStringLiteral("; aceasta incasare nu a fost generata. Incercati din nou "
                                 "peste putin timp"));
    // With 3 documents the prefix is plural with the number. The lost connection keeps its server
    // text in details.
    const receipts::Worded cut = receipts::walkFailure(lost, 3, receipt);
    EXPECT_EQ(cut.message,
              QStringLiteral("Au fost generate 3 documente") + where + lostLead +
                  QStringLiteral("Nu se stie daca documentul a fost facut; verificati lista "
                                 "incasarilor inainte de a relua operatia"));
    EXPECT_EQ(cut.details, lost.message());
}

// The database layer's own time-out text has no closing period and no receipt wording. It reports
// itself as a connection failure and keeps its seconds.
TEST(FailureMessage, TheDatabaseLayerAloneSaysNothingOfReceipts) {
    const db::DbError error = db::DbError::timedOut(7);
    EXPECT_EQ(error.message(),
              QStringLiteral("Serverul nu a raspuns in 7 de secunde; legatura a fost inchisa"));
    EXPECT_TRUE(error.isConnectionFailure());
    EXPECT_EQ(error.timeoutSeconds(), 7);
}

// inAccountantWords runs the lambda and turns the thrown database error into an AppError. That
// error carries the worded message for DryRun and keeps the server text as details.
TEST(FailureMessage, WorkThatFailsComesOutInTheseWords) {
    try {
        receipts::inAccountantWords(Action::DryRun, [] { throw lost; });
        // Reached only if the lambda's error escaped unconverted or nothing was thrown; either way
        // the test fails here.
        FAIL() << "nothing thrown";
    } catch (const core::AppError& e) {
        EXPECT_EQ(e.message(), lostLead + QStringLiteral("Verificarea nu a inregistrat nimic"));
        EXPECT_EQ(e.details(), lost.message());
    }
}

} // namespace
