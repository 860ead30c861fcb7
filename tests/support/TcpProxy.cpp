/*
 * Relays TCP connections from a loopback port to a target IPv4 address. start binds the port,
 * makes a wake pipe and runs run on a thread. stop writes to the pipe and joins. run polls the
 * pipe, the listener and every relayed socket, and pairs each accepted client with a fresh
 * connection to the target. m_budget caps the bytes relayed, and UINT64_MAX means no cap. At zero,
 * relayed sockets are no longer polled, so traffic stalls while the connections stay open.
 */
#include "support/TcpProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

sockaddr_in address(const std::string& host, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1)
        throw std::runtime_error("TcpProxy: not an IPv4 address: " + host);
    return a;
}

// Writes all of it; false once the peer is gone.
bool sendAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

TcpProxy::TcpProxy(std::string targetHost, int targetPort)
    : m_targetHost(std::move(targetHost))
    , m_targetPort(targetPort) {
    start();
}

TcpProxy::~TcpProxy() {
    stop();
}

void TcpProxy::start() {
    // Calling start while running does nothing.
    if (m_thread.joinable())
        return;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // On the first start m_port is 0, so the kernel chooses. A start after stop rebinds the same
    // port, which SO_REUSEADDR allows even with old connections lingering.
    sockaddr_in local = address("127.0.0.1", m_port);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(listener, 16) != 0) {
        ::close(listener);
        throw std::runtime_error("TcpProxy: cannot listen on port " + std::to_string(m_port));
    }
    socklen_t length = sizeof local;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
    // The pipe is how stop wakes a thread blocked in poll without a timeout.
    if (::pipe(m_wake) != 0) {
        ::close(listener);
        throw std::runtime_error("TcpProxy: no pipe");
    }
    m_thread = std::thread([this, listener] { run(listener); });
}

void TcpProxy::stop() {
    if (!m_thread.joinable())
        return;
    const char byte = 0;
    // Any byte makes the read end ready, so the result is not needed.
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    // The thread is joined before the pipe closes, so run never polls a closed descriptor. After
    // the join the thread is not joinable, so start works again.
    m_thread.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void TcpProxy::run(int listener) {
    std::map<int, int> peer; // each relayed socket and the one it relays to
    for (;;) {
        // The poll list is rebuilt on each pass because peer changes as connections come and go.
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
        if (m_budget > 0) {
            for (const auto& [fd, other] : peer)
                fds.push_back({fd, POLLIN, 0});
        }
        // A failed poll, for example one interrupted by a signal, is retried.
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        // The wake pipe is checked first, so no more data is relayed once stop has asked.
        if (fds[0].revents != 0)
            break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept(listener, nullptr, nullptr);
            // m_accepted counts accepted clients even when the target later refuses.
            if (client >= 0)
                ++m_accepted;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in target = address(m_targetHost, m_targetPort);
            if (client >= 0 &&
                ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
                // Both directions are mapped, so data from either side finds its partner.
                peer[client] = server;
                peer[server] = client;
            } else {
                if (client >= 0)
                    ::close(client);
                ::close(server);
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // An earlier socket in this pass may have closed and erased this one as its partner,
            // so the map is checked first.
            if (fds[i].revents == 0 || !peer.count(fds[i].fd))
                continue;
            char buffer[65536];
            // The read is capped at the remaining budget. With 100 left, at most 100 bytes are
            // read, the budget falls to 0, and the next ready socket hits the break.
            const std::uint64_t budget = m_budget;
            if (budget == 0)
                break;
            const ssize_t n =
                ::recv(fds[i].fd, buffer,
                       static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, budget)), 0);
            if (n > 0 && budget != UINT64_MAX)
                m_budget = budget - static_cast<std::uint64_t>(n);
            const int other = peer[fds[i].fd];
            // n of 0 means the side closed, and below 0 means an error. Either one, or a failed
            // send, closes both sockets.
            if (n <= 0 || !sendAll(other, buffer, n)) {
                ::close(fds[i].fd);
                ::close(other);
                peer.erase(fds[i].fd);
                peer.erase(other);
            }
        }
    }
    // As a server that stops: every connection cut, the port closed.
    for (const auto& [fd, other] : peer)
        ::close(fd);
    ::close(listener);
}

} // namespace testing_support
