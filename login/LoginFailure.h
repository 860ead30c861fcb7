#pragma once

#include "db/DbError.h"

#include <QString>

#include <optional>

namespace login {

// A connection failure during the login in the accountant's words: which server, what happened
// and that no login was made; libpq's own text belongs in the details. Nothing for an error the
// server raised about the data (the login's own messages and the server's stay as they are).
std::optional<QString> connectionTrouble(const db::DbError& error, const QString& server);

} // namespace login
