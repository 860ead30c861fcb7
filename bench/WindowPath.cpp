// window-path intake BOOK | generate: what the accountant waits for, through the real import
// window (offscreen) against the sandbox database named by WTALVERA_PG_* and WTALVERA_BENCH_DB.
//   intake BOOK   takes the workbook in with "Preluare fisier Excel cu incasari": the time from the
//                 click to the listed log, its phases, and the process's peak resident size
//   check BOOK    the same with "Verificare fisier Excel" (the call rolled back, no listing after):
//                 the client's peak up to the end of the server's call
//   generate      lists the log and runs "Importa toate incasarile in ZUV" over every listed row:
//                 the time, rows per second, and the process's own processor time a row
#include "SandboxSettings.h"
#include "WindowDoubles.h"

#include "import/LogIntake.h"
#include "import/u_fTalvera.h"
#include "login/u_dmCon.h"
#include "ui/DateBox.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>

namespace {

// User and system time of the whole process (every thread), in milliseconds.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Where an intake's time went, in milliseconds from the click: the phases the intake reports, the
// window's own steps (the read before them, the listing after) as what lies around them.
struct IntakeTimes {
    const QElapsedTimer* clock = nullptr;
    qint64 payload = 0;
    qint64 payloadEnd = 0;
    qint64 call = 0;
    qint64 callEnd = 0;

    void listen() {
        receipts::LogIntake::setPhaseListener([this](receipts::LogIntake::Phase phase, qint64 ms) {
            const qint64 now = clock->elapsed();
            if (phase == receipts::LogIntake::Phase::Payload) {
                payload = ms;
                payloadEnd = now;
            } else {
                call = ms;
                callEnd = now;
            }
        });
    }
    qint64 read() const { return payloadEnd - payload; }
    qint64 listing(qint64 total) const { return total - callEnd; }
};

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wtalvera"));
    const bool intake = argc == 3 && std::strcmp(argv[1], "intake") == 0;
    const bool check = argc == 3 && std::strcmp(argv[1], "check") == 0;
    if (!intake && !check && !(argc == 2 && std::strcmp(argv[1], "generate") == 0)) {
        std::fprintf(stderr, "usage: window-path intake BOOK | check BOOK | generate\n");
        return 2;
    }
    testing_support::RecordingMessageBoxes boxes(
        testing_support::RecordingMessageBoxes::Echo::Errors);
    boxes.unqueuedAnswer = false;
    testing_support::AnsweringFileDialogs file;

    TdmCon dm([] { return login::DeploymentConfig{}; });
    db::ConnectionSettings settings =
        sandboxSettings(qEnvironmentVariable("WTALVERA_BENCH_DB", QStringLiteral("bench_window")));
    settings.lockTimeoutSeconds = 600;
    dm.conZuv.setSettings(settings);
    dm.glUser = QStringLiteral("bench");
    TfTalvera window(dm);
    window.show();
    // The listing's start (WTALVERA_BENCH_FROM, ISO), 2001-01-01 unless given.
    const QDate from = QDate::fromString(
        qEnvironmentVariable("WTALVERA_BENCH_FROM", QStringLiteral("2001-01-01")), Qt::ISODate);
    window.cxDateEditDataIncep->setDateValue(from);
    window.ButtonCauta->click();

    QElapsedTimer clock;
    IntakeTimes t{&clock};
    t.listen();
    if (check) {
        // The same read, payload and call, rolled back, and no listing after: the client's peak
        // up to the end of the server's call.
        file.setNextFileName(QString::fromLocal8Bit(argv[2]));
        clock.start();
        window.ButtonVerificareFisierExcel->click();
        const qint64 total = clock.elapsed();
        std::printf("check: %.2f s (read %.2f, payload %.2f, server call %.2f), client peak %s\n",
                    total / 1000.0, t.read() / 1000.0, t.payload / 1000.0, t.call / 1000.0,
                    qPrintable(statusField("VmHWM:")));
    } else if (intake) {
        file.setNextFileName(QString::fromLocal8Bit(argv[2]));
        clock.start();
        window.ButtonPreluareFisierExcel->click();
        const qint64 total = clock.elapsed();
        std::printf("intake: %.2f s from the click to the listed log (read %.2f, payload %.2f, "
                    "server call %.2f, listing %.2f), "
                    "listed %d rows, client peak %s\n",
                    total / 1000.0, t.read() / 1000.0, t.payload / 1000.0, t.call / 1000.0,
                    t.listing(total) / 1000.0, window.dsLogIncasariDebCredDiversi.recordCount(),
                    qPrintable(statusField("VmHWM:")));
    } else {
        const int rows = window.dsLogIncasariDebCredDiversi.recordCount();
        const double cpuBefore = processCpuMs();
        clock.start();
        window.ButtonImportaToateIncasarile->click();
        const qint64 total = clock.elapsed();
        // The client's own work, the database library's included: what the process itself spent
        // while the walk ran; the rest of the wall time it waited for the server.
        const double cpu = processCpuMs() - cpuBefore;
        std::printf("generate: %d rows in %.2f s, %.0f rows a second, %.2f ms a row, of which the "
                    "client's own work %.2f ms\n",
                    rows, total / 1000.0,
                    rows * 1000.0 / static_cast<double>(std::max<qint64>(total, 1)),
                    static_cast<double>(total) / std::max(rows, 1), cpu / std::max(rows, 1));
    }
    return boxes.errors.isEmpty() ? 0 : 1;
}
