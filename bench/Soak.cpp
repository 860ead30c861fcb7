// soak N: N workbook intakes and all-rows generations of small workbooks through the real import
// window (offscreen), from one running process, against the sandbox database named by
// WTALVERA_PG_* and WTALVERA_SOAK_DB. Reports the resident size, open file handles and the
// company database's sessions every 100 rounds; fails when a round shows an error. Each round's
// receipts carry a day of their own and the listing starts at that day, so the window always
// shows three rows: memory that grows is not the listing's. WTALVERA_SOAK_NO_PIXMAP_CACHE=1 turns
// off Qt's pixmap cache, which the style fills as it paints (up to its limit), to tell its growth
// from the program's.
#include "SandboxSettings.h"
#include "WindowDoubles.h"
#include "WorkbookWriter.h"

#include "db/PgConnection.h"
#include "import/u_fTalvera.h"
#include "login/u_dmCon.h"
#include "ui/DateBox.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPixmapCache>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

db::ConnectionSettings settings() {
    db::ConnectionSettings s =
        sandboxSettings(qEnvironmentVariable("WTALVERA_SOAK_DB", QStringLiteral("soak")));
    s.applicationName = QStringLiteral("wtalvera");
    return s;
}

void report(int round, const testing_support::RecordingMessageBoxes& boxes, int listed) {
    db::ConnectionSettings s = settings();
    s.applicationName = QStringLiteral("soak-probe");
    db::PgConnection probe(QStringLiteral("probe"), db::ConnectionMode::PerRequest, s);
    const db::ResultSet sessions =
        probe.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = "
                                  "current_database() and application_name = 'wtalvera'"),
                   {});
    const db::ResultSet rows =
        probe.exec(QStringLiteral("select count(*), count(*) filter (where err_ins_zuv is null) "
                                  "from log_incasari_deb_cred_diversi"),
                   {});
    const db::ResultSet docs =
        probe.exec(QStringLiteral("select count(*) from doc where tip_doc like 'Ch%'"), {});
    std::printf("round %d: rss %s (peak %s), open files %lld, sessions of the program %s, log rows "
                "%s (clean %s), listed %d, receipt documents %s, errors %d\n",
                round, qPrintable(statusField("VmRSS:")), qPrintable(statusField("VmHWM:")),
                static_cast<long long>(
                    QDir(QStringLiteral("/proc/self/fd"))
                        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                        .size()),
                qPrintable(*sessions.rows[0][0]), qPrintable(*rows.rows[0][0]),
                qPrintable(*rows.rows[0][1]), listed, qPrintable(*docs.rows[0][0]),
                static_cast<int>(boxes.errors.size()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wtalvera"));
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (qEnvironmentVariableIsSet("WTALVERA_SOAK_NO_PIXMAP_CACHE"))
        QPixmapCache::setCacheLimit(1);

    testing_support::RecordingMessageBoxes boxes(
        testing_support::RecordingMessageBoxes::Echo::Errors);
    boxes.unqueuedAnswer = false;
    testing_support::AnsweringFileDialogs file;
    QTemporaryDir dir;

    TdmCon dm([] { return login::DeploymentConfig{}; });
    dm.conZuv.setSettings(settings());
    dm.glUser = QStringLiteral("soak");
    TfTalvera window(dm);
    window.show();
    const QDate firstDay(2001, 1, 1);
    window.cxDateEditDataIncep->setDateValue(firstDay);
    window.ButtonCauta->click();

    for (int round = 1; round <= rounds; ++round) {
        const QDate day = firstDay.addDays(round);
        const std::string date = day.toString(QStringLiteral("dd.MM.yyyy")).toStdString();
        window.cxDateEditDataIncep->setDateValue(day);
        window.ButtonCauta->click(); // the listing keeps the start date of the last "Cauta"
        std::vector<std::vector<std::string>> rows;
        for (int k = 1; k <= 3; ++k) {
            const std::string nr = "S" + std::to_string(round) + "-" + std::to_string(k);
            rows.push_back({date, nr, "CMD", std::to_string(10 * k) + ",5", "RON",
                            "Partener \"" + nr + "\"", "5311", "5311.01", "Debitor",
                            "F" + std::to_string(k)});
        }
        const QString book = dir.filePath(QStringLiteral("soak-%1.xlsx").arg(round % 2));
        file.setNextFileName(book);
        writeReceiptsWorkbook(book.toStdString(), rows);
        window.ButtonPreluareFisierExcel->click();
        window.ButtonImportaToateIncasarile->click();
        if (round % 100 == 0 || round == rounds)
            report(round, boxes, window.dsLogIncasariDebCredDiversi.recordCount());
    }
    return boxes.errors.isEmpty() ? 0 : 1;
}
