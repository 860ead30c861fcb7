#include "app/ApplicationTitle.h"
#include "app/u_fMenuTalvera.h"
#include "login/u_dmCon.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(applicationTitleFrom(QCoreApplication::applicationFilePath()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/wtalvera.png")));

    // The long-lived objects: the connection module, then the main window, which makes the login
    // dialog and the import window (they refer to the connection module).
    TdmCon dmCon;
    TfMenuTalvera fMenuTalvera(dmCon);

    fMenuTalvera.show();
    return QApplication::exec();
}
