// wtalvera-screenshots OUTDIR: drives the real windows (under the offscreen platform) against the
// demo sandbox named by WTALVERA_PG_* and saves PNGs of the main window, the login dialog, the
// import window with a listed log, the date box's calendar, the preview panel after a refused
// workbook and after a dry run, and the generation's progress window. Checks that each image is
// there at the window's size times the device pixel ratio, that no text in it is cut off, and
// that the dry run's marks show; exits 1 otherwise.
#include "app/u_fMenuTalvera.h"
#include "import/u_fTalvera.h"
#include "login/u_dmCon.h"
#include "login/u_frmLogin.h"
#include "support/AnsweringFileDialogs.h"
#include "support/RecordingMessageBoxes.h"
#include "ui/DateBox.h"
#include "ui/SheetPreview.h"
#include "ui/TextFit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Every text of the window shown whole: a label or button that cuts its text off fails the run.
bool textsFit(const QWidget* window, const QString& path) {
    bool fit = true;
    for (const ui::ClippedText& clipped : ui::clippedTexts(window)) {
        std::fprintf(stderr, "screenshots: %s: %s (\"%s\") lacks %d pixels\n", qPrintable(path),
                     qPrintable(clipped.widget), qPrintable(clipped.text), clipped.missing);
        fit = false;
    }
    return fit;
}

bool save(QWidget* window, const QString& path) {
    QApplication::processEvents();
    const bool fit = textsFit(window, path);
    const QPixmap shot = window->grab();
    const QSize expected = window->size() * window->devicePixelRatioF();
    if (shot.isNull() || shot.size() != expected || !shot.save(path)) {
        std::fprintf(stderr, "screenshots: %s is not a %dx%d image\n", qPrintable(path),
                     expected.width(), expected.height());
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), shot.width(), shot.height());
    return QImage(path).size() == expected && fit;
}

// After a dry run: every marked row flagged in its number, the selected one's problem whole
// under the sheet, and the workbook's header row whole in its columns.
bool previewMarksShow(const TfTalvera& window) {
    const ui::SheetPreview* preview = window.dxSpreadSheet1;
    const QAbstractItemModel* model = preview->model();
    bool shown = true;
    for (const auto& [row, note] : preview->rowNotes()) {
        if (!model->headerData(static_cast<int>(row) - 1, Qt::Vertical)
                 .toString()
                 .endsWith(QLatin1Char('!'))) {
            std::fprintf(stderr, "screenshots: marked row %u is not flagged\n", row);
            shown = false;
        }
    }
    const auto* under = window.findChild<QLabel*>(QStringLiteral("LabelProblemaRand"));
    const QString current = preview->noteOfRow(
        static_cast<std::uint32_t>(std::max(0, preview->currentIndex().row()) + 1));
    if (!under || current.isEmpty() || under->text() != current) {
        std::fprintf(stderr, "screenshots: the selected row's problem is not shown under it\n");
        shown = false;
    }
    for (int column = 0; column < 10 && column < model->columnCount(); ++column) {
        const QString header = model->index(0, column).data().toString();
        if (preview->columnWidth(column) < preview->fontMetrics().horizontalAdvance(header)) {
            std::fprintf(stderr, "screenshots: the header \"%s\" is cut in the preview\n",
                         qPrintable(header));
            shown = false;
        }
    }
    return shown;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wtalvera"));
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: wtalvera-screenshots OUTDIR REFUSED-WORKBOOK CHECKED-WORKBOOK\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    // Boxes print what they say instead of waiting for a click.
    testing_support::RecordingMessageBoxes boxes(
        testing_support::RecordingMessageBoxes::Echo::Everything);
    boxes.unqueuedAnswer = false;
    testing_support::AnsweringFileDialogs files;
    files.setNextFileName(QString::fromLocal8Bit(argv[2]));

    TdmCon dmCon([] {
        login::DeploymentConfig config;
        config.directoryHost = qEnvironmentVariable("WTALVERA_PG_HOST");
        // As the demo connects: the servers verified, channel binding required.
        config.directorySslMode = QStringLiteral("verify-full");
        config.companySslMode = QStringLiteral("verify-full");
        config.rootCert = qEnvironmentVariable("WTALVERA_PG_ROOTCERT");
        config.channelBinding = QStringLiteral("require");
        config.directoryPort = qEnvironmentVariable("WTALVERA_PG_PORT").toInt();
        config.password = qEnvironmentVariable("WTALVERA_PG_PASSWORD");
        return config;
    });
    TfMenuTalvera fMenuTalvera(dmCon);
    TfrmLogin& frmLogin = fMenuTalvera.frmLogin();
    TfTalvera& fTalvera = fMenuTalvera.fTalvera();
    fMenuTalvera.show();

    bool ok = save(&fMenuTalvera, out.filePath(QStringLiteral("main-window.png")));
    QTimer::singleShot(0, [&] {
        frmLogin.Edit1->setText(QStringLiteral("Demo SRL"));
        frmLogin.Edit2->setText(QStringLiteral("demo"));
        frmLogin.Edit3->setText(QStringLiteral("demo"));
        ok = save(&frmLogin, out.filePath(QStringLiteral("login-dialog.png"))) && ok;
        frmLogin.Button1->click();
    });
    fMenuTalvera.ButtonLoginClick();
    ok = save(&fMenuTalvera, out.filePath(QStringLiteral("main-window-logged-in.png"))) && ok;

    fMenuTalvera.ButtonTalvera->click();
    // The date box with its calendar dropped down, on the date it shows.
    fTalvera.cxDateEditDataIncep->dropCalendar();
    if (QWidget* calendar = fTalvera.cxDateEditDataIncep->calendar()) {
        ok = save(calendar, out.filePath(QStringLiteral("date-calendar.png"))) && ok;
        calendar->close();
    } else {
        std::fprintf(stderr, "screenshots: the calendar did not drop down\n");
        ok = false;
    }
    fTalvera.cxDateEditDataIncep->clear();
    fTalvera.ButtonCauta->click();
    ok = save(&fTalvera, out.filePath(QStringLiteral("import-window.png"))) && ok;
    fTalvera.ButtonPreluareFisierExcel->click();
    ok = fTalvera.Panel2->isVisible() && ok;
    ok = save(&fTalvera, out.filePath(QStringLiteral("refused-workbook.png"))) && ok;
    // A dry run: the workbook with the rows the server would note marked.
    fTalvera.ButtonInchidePanel->click();
    files.setNextFileName(QString::fromLocal8Bit(argv[3]));
    fTalvera.ButtonVerificareFisierExcel->click();
    ok = fTalvera.Panel2->isVisible() && !fTalvera.dxSpreadSheet1->rowNotes().empty() && ok;
    ok = fTalvera.ButtonSalveazaProbleme->isVisible() && ok;
    ok = save(&fTalvera, out.filePath(QStringLiteral("dry-run.png"))) && ok;
    ok = previewMarksShow(fTalvera) && ok;

    // The walk over every listed row, its progress window caught after its first document.
    fTalvera.ButtonInchidePanel->click();
    bool caught = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* progress = fTalvera.findChild<QProgressDialog*>(QStringLiteral("generationProgress"));
        if (!progress || !progress->isVisible() || progress->value() < 1)
            return;
        watcher.stop();
        caught = true;
        ok = save(progress, out.filePath(QStringLiteral("generation-progress.png"))) && ok;
        progress->cancel();
    });
    watcher.start(0);
    fTalvera.ButtonImportaToateIncasarile->click();
    watcher.stop();
    if (!caught) {
        std::fprintf(stderr, "screenshots: the generation's progress window never showed\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
