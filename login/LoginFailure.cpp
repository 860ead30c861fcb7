/*
 * Turns a database error into one sentence that names the server. A timeout wins over a lost
 * connection, which wins over a failed one; any other error yields nullopt.
 */
#include "LoginFailure.h"

namespace login {

std::optional<QString> connectionTrouble(const db::DbError& error, const QString& server) {
    QString what;
    if (error.timeoutSeconds() > 0)
        what = QStringLiteral("%1 nu a raspuns in %2 de secunde; legatura a fost inchisa")
                   .arg(server)
                   .arg(error.timeoutSeconds());
    else if (error.isConnectionLost())
        what = QStringLiteral("Legatura cu %1 s-a pierdut").arg(server);
    else if (error.isConnectionFailure())
        // libpq tells these apart only in its text, in the server's language: the details.
        what = QStringLiteral("%1 nu poate fi folosit: nu raspunde, refuza legatura, baza de date "
                              "nu exista acolo sau certificatul sau nu este cel asteptat")
                   .arg(server);
    else
        return std::nullopt;
    // serverName's text starts in lower case and leads two of the three sentences, so the first
    // letter is raised.
    what[0] = what[0].toUpper();
    return what + QStringLiteral(". Autentificarea nu s-a facut; verificati legatura la retea si "
                                 "setarile din wtalvera.ini, apoi incercati din nou");
}

} // namespace login
