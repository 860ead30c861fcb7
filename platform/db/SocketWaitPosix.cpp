/*
 * Waits with poll(), starting over whenever a signal interrupts the wait.
 */
#include "SocketWait.h"

#include <poll.h>

#include <cerrno>

namespace db {

bool waitForSocket(int socket, bool writing, int timeoutMs) {
    pollfd watched{socket, static_cast<short>(writing ? (POLLOUT | POLLIN) : POLLIN), 0};
    int ready = 0;
    do
        ready = ::poll(&watched, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    // Only 0 is a time-out; -1 also returns true.
    return ready != 0;
}

} // namespace db
