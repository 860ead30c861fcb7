#pragma once

namespace testing_support {

// A server that accepts TCP connections on a loopback port of its own and never says a word:
// the kernel completes each handshake, nobody answers.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
};

} // namespace testing_support
