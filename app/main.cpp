#include "app/ApplicationTitle.h"
#include "app/u_fMenuTalvera.h"
#include "login/u_dmCon.h"
#include "ui/RomanianQtTexts.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(applicationTitleFrom(QCoreApplication::applicationFilePath()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/wtalvera.png")));
    // Qt's own dialogs and menus speak the program's language.
    ui::RomanianQtTexts qtTexts;
    QCoreApplication::installTranslator(&qtTexts);

    // The long-lived objects: the connection module, then the main window, which makes the login
    // dialog and the import window (they refer to the connection module).
    TdmCon dmCon;
    TfMenuTalvera fMenuTalvera(dmCon);

    fMenuTalvera.show();
    return QApplication::exec();
}
