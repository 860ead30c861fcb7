#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

// A man in the middle posing as a PostgreSQL server on a loopback port of its own: it answers the
// client's TLS request either "no TLS" or with a TLS handshake under a certificate of its own
// (self-signed, made for 127.0.0.1), then asks for the password in clear text and keeps whatever
// password arrives. It serves connections one after another until it is destroyed.
class ImpostorServer {
public:
    enum class Tls { Refused, OwnCertificate };

    // `workDir` receives the certificate and key it makes (with the openssl command).
    ImpostorServer(Tls tls, const std::string& workDir);
    ~ImpostorServer();
    ImpostorServer(const ImpostorServer&) = delete;
    ImpostorServer& operator=(const ImpostorServer&) = delete;

    int port() const { return m_port; }
    // The passwords clients sent, joined by newlines; empty when none did.
    std::string passwordsReceived() const;

private:
    void serve();
    void converse(int client);

    Tls m_tls;
    std::string m_certificate;
    std::string m_key;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::string m_passwords;
    std::thread m_thread;
};

} // namespace testing_support
