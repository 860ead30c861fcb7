/*
 * Turns an exception raised by database work into words for the accountant, with optional
 * technical details. find walks a nested-exception chain down to its innermost error and notes
 * whether any link was OutcomeUnknown. failureOf classes the innermost DbError. worded then either
 * passes the error's own text through, gives the lock sentence, or joins a lead about the
 * connection with what is known of what was kept for the action. walkFailure puts the count of
 * documents already made in front, and inAccountantWords rethrows any std::exception from its work
 * as core::AppError carrying these words.
 */
#include "import/FailureMessage.h"

#include "core/AppError.h"
#include "core/MessageText.h"
#include "db/DbError.h"

namespace receipts {

namespace {

// What became of the connection, as far as the client can tell.
enum class Failure { Other, Lock, Unreachable, Lost, TimedOut };

struct Found {
    const db::DbError* database = nullptr; // the innermost error, when it is the database's
    bool outcomeUnknown = false;
};

// Walks a chain built with std::throw_with_nested down to its innermost error.
void find(const std::exception& error, Found& found) {
    // OutcomeUnknown is noted at any depth of the chain, not only at the innermost error.
    if (dynamic_cast<const OutcomeUnknown*>(&error))
        found.outcomeUnknown = true;
    try {
        // This throws only when error carries a nested exception; a nested one not derived from
        // std::exception falls to catch (...), and the current error is then treated as the
        // innermost.
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        find(inner, found);
        return;
    } catch (...) {
    }
    // Only the innermost error is tested, so a DbError that wraps another error does not count;
    // this is null when the innermost error is not the database's.
    found.database = dynamic_cast<const db::DbError*>(&error);
}

Failure failureOf(const db::DbError* error) {
    if (!error)
        return Failure::Other;
    // The tests run in this order, so an error meeting several of them takes the first: a time-out
    // wins over a lock or a lost connection.
    if (error->timeoutSeconds() > 0)
        return Failure::TimedOut;
    if (error->isLockTimeout())
        return Failure::Lock;
    if (error->isConnectionLost())
        return Failure::Lost;
    if (error->isConnectionFailure())
        return Failure::Unreachable;
    return Failure::Other;
}

QString lead(Failure failure, const db::DbError& error) {
    switch (failure) {
    case Failure::TimedOut:
        // With timeoutSeconds 30 this reads "in 30 de secunde".
        return QStringLiteral("Serverul nu a raspuns in %1 de secunde; legatura a fost inchisa.")
            .arg(error.timeoutSeconds());
    case Failure::Unreachable:
        return QStringLiteral("Serverul nu poate fi contactat.");
    // Reached only for Lost, since worded deals with Other and Lock before calling lead.
    default:
        return QStringLiteral("Legatura cu serverul s-a pierdut.");
    }
}

const QString otherUser = QStringLiteral(
    "Alt utilizator lucreaza acum cu aceleasi date (preia un fisier sau genereaza aceleasi "
    "incasari)");
const QString checkTheList =
    QStringLiteral("verificati lista incasarilor inainte de a relua operatia");

// What is known of what was kept, after a connection that failed during `action`.
QString whatWasKept(Action action, Failure failure, bool outcomeUnknown) {
    // A connection that never opened did nothing.
    const bool nothingDone = failure == Failure::Unreachable;
    switch (action) {
    case Action::Listing:
        return QStringLiteral("Nimic nu a fost schimbat; apasati din nou \"Cauta\"");
    case Action::ListingAfterChange:
        return QStringLiteral("Operatia a fost facuta, dar lista incasarilor nu a putut fi citita "
                              "din nou; apasati \"Cauta\"");
    case Action::DryRun:
        return QStringLiteral("Verificarea nu a inregistrat nimic");
    case Action::Intake:
        // Only an intake uses outcomeUnknown; for the other actions it changes nothing.
        if (outcomeUnknown)
            return QStringLiteral(
                "Preluarea era in curs de confirmare: nu se stie daca randurile au fost "
                "inregistrate. Apasati \"Cauta\" si verificati lista incasarilor inainte de a "
                "prelua fisierul din nou");
        // Before its COMMIT the server keeps nothing of the intake's transaction.
        return QStringLiteral("Nimic nu a fost inregistrat; fisierul poate fi preluat din nou");
    case Action::Generation:
        if (nothingDone)
            return QStringLiteral("Nimic nu a fost schimbat");
        return QStringLiteral("Nu se stie daca documentul a fost facut; ") + checkTheList;
    case Action::GridEdit:
        if (nothingDone)
            return QStringLiteral("Nimic nu a fost schimbat");
        return QStringLiteral("Nu se stie daca modificarea a fost salvata; ") + checkTheList;
    }
    return {};
}

} // namespace

Worded worded(const std::exception& error, Action action) {
    Found found;
    find(error, found);
    const Failure failure = failureOf(found.database);
    switch (failure) {
    case Failure::Other:
        // With no database error, the innermost error's own message is shown and there are no
        // details.
        return {core::innermostMessage(error), {}};
    case Failure::Lock:
        // After a change that was done, only the relisting failed, so the text says the operation
        // was made.
        if (action == Action::ListingAfterChange)
            return {QStringLiteral("Operatia a fost facuta, dar lista incasarilor nu a putut fi "
                                   "citita din nou: ") +
                        otherUser + QStringLiteral(". Apasati \"Cauta\" peste putin timp"),
                    {}};
        return {otherUser + QStringLiteral("; nimic nu a fost schimbat. Incercati din nou peste "
                                           "putin timp"),
                {}};
    default: {
        const QString said = lead(failure, *found.database);
        // The neutral time-out text says nothing the sentence does not.
        const QString technical =
            failure == Failure::TimedOut ? QString() : found.database->message();
        return {said + QLatin1Char(' ') + whatWasKept(action, failure, found.outcomeUnknown),
                technical};
    }
    }
}

Worded walkFailure(const std::exception& error, std::size_t made, const QString& receipt) {
    Worded words = worded(error, Action::Generation);
    if (made == 0)
        return words;
    Found found;
    find(error, found);
    const QString stopped =
        (made == 1 ? QStringLiteral("A fost generat un document")
                   : QStringLiteral("Au fost generate %1 documente").arg(made)) +
        QStringLiteral(", apoi generarea s-a oprit la ") + receipt + QStringLiteral(". ");
    // A lock replaces the generation wording entirely, while the count of documents made is still
    // put in front.
    if (failureOf(found.database) == Failure::Lock)
        words.message = otherUser + QStringLiteral("; aceasta incasare nu a fost generata. "
                                                   "Incercati din nou peste putin timp");
    // With made 3 and receipt R this starts "Au fost generate 3 documente, apoi generarea s-a
    // oprit la R. ".
    words.message = stopped + words.message;
    return words;
}

// Exceptions not derived from std::exception pass through unchanged.
void inAccountantWords(Action action, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        const Worded words = worded(e, action);
        throw core::AppError(words.message, words.details);
    }
}

} // namespace receipts
