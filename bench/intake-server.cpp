// intake-server PAYLOAD DATABASE: calls the log function once with the payload file's JSON, as
// the window does (one text parameter), over the sandbox's TLS port (WTALVERA_PG_*), and prints
// the call's time, the server backend's peak resident size (the kernel's high-water mark, and the
// largest anonymous size seen by sampling every 5 ms: the high-water mark also counts the shared
// buffers the backend touched), and the rows recorded with and without problems.
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

long statusKiB(int pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    }
    return -1;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) {
        std::fprintf(stderr, "intake-server: %s is not set (run through bench/run-intake-server)\n",
                     name);
        std::exit(2);
    }
    return v;
}

PGresult* run(PGconn* conn, const char* sql) {
    PGresult* r = PQexec(conn, sql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "intake-server: %s", PQerrorMessage(conn));
        std::exit(1);
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: intake-server PAYLOAD DATABASE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string payload((std::istreambuf_iterator<char>(in)), {});
    while (!payload.empty() && (payload.back() == '\n' || payload.back() == '\r'))
        payload.pop_back();

    const std::string conninfo = "host=" + env("WTALVERA_PG_HOST") +
                                 " port=" + env("WTALVERA_PG_PORT") +
                                 " user=zuv password=" + env("WTALVERA_PG_PASSWORD") +
                                 " dbname=" + argv[2] + " sslmode=require";
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "intake-server: %s", PQerrorMessage(conn));
        return 1;
    }
    const int pid = PQbackendPID(conn);
    PQclear(run(conn, "select 1")); // the backend settled before its size is watched

    std::atomic<bool> done{false};
    long peakAnon = 0;
    std::thread sampler([&] {
        while (!done) {
            const long anon = statusKiB(pid, "RssAnon");
            if (anon > peakAnon)
                peakAnon = anon;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const char* values[] = {payload.c_str()};
    const auto start = std::chrono::steady_clock::now();
    PGresult* r = PQexecParams(conn, "SELECT * FROM o_incasari_deb_cred_diversi_log_ins($1)", 1,
                               nullptr, values, nullptr, nullptr, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long hwm = statusKiB(pid, "VmHWM");
    done = true;
    sampler.join();
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr,
                     "intake-server: the call failed after %.2f s (backend peak %ld KiB): %s",
                     seconds, hwm, PQerrorMessage(conn));
        return 1;
    }
    PQclear(r);
    PGresult* counts = run(conn, "select count(*), count(*) filter (where err_ins_zuv is null) "
                                 "from log_incasari_deb_cred_diversi");
    std::printf("payload=%zuB call=%.3f s backend peak=%ld KiB (anonymous %ld KiB, %.2f x payload) "
                "recorded=%s clean=%s\n",
                payload.size(), seconds, hwm, peakAnon,
                peakAnon * 1024.0 / static_cast<double>(payload.size()), PQgetvalue(counts, 0, 0),
                PQgetvalue(counts, 0, 1));
    PQclear(counts);
    PQfinish(conn);
    return 0;
}
