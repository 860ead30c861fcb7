/*
 * Opens its loopback listener when built and closes it when destroyed; it never calls accept.
 */
#include "support/SilentServer.h"

#include "support/Loopback.h"

#include <unistd.h>

namespace testing_support {

SilentServer::SilentServer() {
    m_listener = listenOnLoopback(m_port);
}

SilentServer::~SilentServer() {
    ::close(m_listener);
}

} // namespace testing_support
