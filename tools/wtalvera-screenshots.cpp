// wtalvera-screenshots OUTDIR: drives the real windows (under the offscreen platform) against the
// demo sandbox named by WTALVERA_PG_* and saves PNGs of the main window, the login dialog, the
// import window with a listed log, and the preview panel after a refused workbook. Checks that
// each image is there at the window's size times the device pixel ratio and that no text in it
// is cut off; exits 1 otherwise.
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
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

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
    ok = save(&fTalvera, out.filePath(QStringLiteral("dry-run.png"))) && ok;
    return ok ? 0 : 1;
}
