#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace testing_support {

// A stand-in for a server that goes away: relays TCP connections from a port of its own to the
// real server, until stop() closes every relayed connection and the port itself (new connections
// are refused, as by a stopped server); start() opens the same port again.
class TcpProxy {
public:
    TcpProxy(std::string targetHost, int targetPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    int port() const { return m_port; }
    void start();
    void stop();
    // From now on, relays only this many more bytes (both ways together), then falls silent:
    // the connections stay open, nothing more is read or passed on.
    void silenceAfter(std::uint64_t bytes) { m_budget = bytes; }
    // The connections it took in so far.
    int accepted() const { return m_accepted; }

private:
    void run(int listener);

    std::string m_targetHost;
    int m_targetPort;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<std::uint64_t> m_budget{UINT64_MAX};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

} // namespace testing_support
