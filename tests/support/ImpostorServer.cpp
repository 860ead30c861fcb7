/*
 * Runs the impostor in a background thread. The constructor makes the certificate when asked,
 * opens the loopback listener and only then starts serve. serve polls with a timeout so it can see
 * the stop flag, and it handles one client at a time through converse. converse answers the TLS
 * request, switches its read and write functions to the TLS session if there is one, reads past
 * the start-up message, asks for a clear-text password and appends what arrives under the mutex
 * that passwordsReceived also takes.
 */
#include "support/ImpostorServer.h"

#include "support/Loopback.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

// Reads exactly n bytes through `read` (plain or TLS); false when the peer is gone.
bool readExactly(const std::function<int(char*, int)>& read, char* into, int n) {
    // recv and SSL_read may return fewer bytes than asked, so the loop keeps reading until n bytes
    // arrive. A return of 0 or less ends it.
    int done = 0;
    while (done < n) {
        const int got = read(into + done, n - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// Each byte is cast to unsigned char before the shift so that bytes of 0x80 and above do not
// sign-extend. For example, 00 00 00 08 gives 8.
std::uint32_t bigEndian(const char* p) {
    return (std::uint32_t{static_cast<unsigned char>(p[0])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(p[1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(p[2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(p[3])};
}

} // namespace

ImpostorServer::ImpostorServer(Tls tls, const std::string& workDir)
    : m_tls(tls)
    , m_certificate(workDir + "/impostor.crt")
    , m_key(workDir + "/impostor.key") {
    // Only OwnCertificate needs the files; with Refused they are never read.
    if (tls == Tls::OwnCertificate) {
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
            "subjectAltName=IP:127.0.0.1 -keyout '" +
            m_key + "' -out '" + m_certificate + "' >/dev/null 2>&1";
        // std::system is nonzero when openssl is missing or fails, so the object never exists
        // without its certificate.
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl could not make the impostor's certificate");
    }
    m_listener = listenOnLoopback(m_port);
    // The thread starts last, after m_listener and m_port are set.
    m_thread = std::thread([this] { serve(); });
}

ImpostorServer::~ImpostorServer() {
    // The flag is set before shutdown, and the thread is joined before close. serve therefore
    // leaves within one 100 ms poll and never polls a closed descriptor.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
    ::close(m_listener);
}

std::string ImpostorServer::passwordsReceived() const {
    std::lock_guard lock(m_mutex);
    return m_passwords;
}

void ImpostorServer::serve() {
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        // A connection is served to its end before the next accept.
        converse(client);
        ::close(client);
    }
}

void ImpostorServer::converse(int client) {
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
    std::function<int(char*, int)> read = [client](char* p, int n) {
        return static_cast<int>(::recv(client, p, static_cast<std::size_t>(n), 0));
    };
    std::function<int(const char*, int)> write = [client](const char* p, int n) {
        return static_cast<int>(::send(client, p, static_cast<std::size_t>(n), MSG_NOSIGNAL));
    };
    // The client's first message: its TLS request (8 bytes, code 80877103) or its start-up.
    char head[8];
    // Eight bytes suit both openings: a TLS request is exactly eight bytes, and a start-up message
    // is longer, so it gives its length plus four bytes of body.
    if (!readExactly(read, head, 8))
        return;
    // context is declared before tls, so on every return the SSL object is freed before its
    // context.
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(nullptr, &SSL_CTX_free);
    std::unique_ptr<SSL, decltype(&SSL_free)> tls(nullptr, &SSL_free);
    std::vector<char> startup;
    if (bigEndian(head) == 8 && bigEndian(head + 4) == 80877103) {
        if (m_tls == Tls::Refused) {
            // After "N" the client carries on in plain text on the same socket, and its start-up
            // message comes next.
            write("N", 1);
        } else {
            write("S", 1);
            context.reset(SSL_CTX_new(TLS_server_method()));
            if (!context ||
                SSL_CTX_use_certificate_file(context.get(), m_certificate.c_str(),
                                             SSL_FILETYPE_PEM) != 1 ||
                SSL_CTX_use_PrivateKey_file(context.get(), m_key.c_str(), SSL_FILETYPE_PEM) != 1)
                return;
            tls.reset(SSL_new(context.get()));
            SSL_set_fd(tls.get(), client);
            if (SSL_accept(tls.get()) != 1)
                return; // the client would not have this certificate
            SSL* session = tls.get();
            // The raw session pointer stays valid because tls outlives these lambdas until
            // converse returns.
            read = [session](char* p, int n) { return SSL_read(session, p, n); };
            write = [session](const char* p, int n) { return SSL_write(session, p, n); };
        }
        if (!readExactly(read, head, 4))
            return;
        // The length counts its own four bytes. A length of 41 leaves 37 to read.
        startup.resize(bigEndian(head) - 4);
    } else {
        startup.resize(bigEndian(head) - 4);
        // Here the head already held four body bytes. A length of 41 gives 37 bytes, then 33 after
        // the erase. The start-up content is read only to be skipped.
        startup.erase(startup.begin(), startup.begin() + 4); // four of its bytes came with the head
    }
    if (!readExactly(read, startup.data(), static_cast<int>(startup.size())))
        return;
    // "AuthenticationCleartextPassword", then the password message: 'p', length, the password.
    const char askForPassword[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
    if (write(askForPassword, sizeof askForPassword) != static_cast<int>(sizeof askForPassword))
        return;
    char type = 0;
    // Any message other than 'p' ends the conversation and records nothing.
    if (!readExactly(read, &type, 1) || type != 'p' || !readExactly(read, head, 4))
        return;
    std::string password(bigEndian(head) - 4, '\0');
    if (!readExactly(read, password.data(), static_cast<int>(password.size())))
        return;
    // The password arrives NUL-terminated, and one trailing NUL is dropped.
    if (!password.empty() && password.back() == '\0')
        password.pop_back();
    std::lock_guard lock(m_mutex);
    // The first password has no leading newline, and each later one is joined by one.
    m_passwords += (m_passwords.empty() ? "" : "\n") + password;
}

} // namespace testing_support
