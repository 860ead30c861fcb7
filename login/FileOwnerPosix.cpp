/*
 * Compares the file's owner uid with the process's effective uid.
 */
#include "FileOwner.h"

#include <unistd.h>

namespace login {

bool isOwnedByCurrentUser(const QFileInfo& file) {
    return file.ownerId() == ::geteuid();
}

} // namespace login
