#include "import/FailureMessage.h"

#include "core/AppError.h"
#include "core/MessageText.h"
#include "db/DbError.h"

namespace receipts {

namespace {

// The innermost error of a chain built with std::throw_with_nested, when it is the database's.
QString databaseFailure(const std::exception& error, Action action) {
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        return databaseFailure(inner, action);
    } catch (...) {
    }
    const auto* db = dynamic_cast<const db::DbError*>(&error);
    if (!db)
        return {};
    if (db->timeoutSeconds() > 0) {
        const QString lost =
            QStringLiteral("Serverul nu a raspuns in %1 de secunde; legatura a fost inchisa. ")
                .arg(db->timeoutSeconds());
        switch (action) {
        case Action::Listing:
            return lost + QStringLiteral("Nimic nu a fost schimbat; apasati din nou \"Cauta\"");
        case Action::DryRun:
            return lost + QStringLiteral("Verificarea nu a inregistrat nimic");
        case Action::Intake:
        case Action::Generation:
        case Action::GridEdit:
            // The server may have finished before the line went silent.
            return lost +
                   QStringLiteral("Verificati lista incasarilor inainte de a relua operatia");
        }
    }
    if (db->isLockTimeout())
        return QStringLiteral("Alt utilizator lucreaza acum cu aceleasi date (preia un fisier sau "
                              "genereaza aceleasi incasari); nimic nu a fost schimbat. Incercati "
                              "din nou peste putin timp");
    return {};
}

} // namespace

QString failureMessage(const std::exception& error, Action action) {
    const QString worded = databaseFailure(error, action);
    return worded.isEmpty() ? core::innermostMessage(error) : worded;
}

void inAccountantWords(Action action, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        throw core::AppError(failureMessage(e, action));
    }
}

} // namespace receipts
