#include "SocketWait.h"

#include <winsock2.h>

namespace db {

// libpq's socket is a SOCKET handed out as an int (PQsocket).
bool waitForSocket(int socket, bool writing, int timeoutMs) {
    WSAPOLLFD watched{static_cast<SOCKET>(socket),
                      static_cast<SHORT>(writing ? (POLLWRNORM | POLLRDNORM) : POLLRDNORM), 0};
    return WSAPoll(&watched, 1, timeoutMs) != 0;
}

} // namespace db
