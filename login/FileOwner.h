#pragma once

#include <QFileInfo>

namespace login {

// Whether the file belongs to the user this process runs as.
bool isOwnedByCurrentUser(const QFileInfo& file);

} // namespace login
