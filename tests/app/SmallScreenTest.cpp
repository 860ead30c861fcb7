// On a screen smaller than the forms (this program runs on a 1280 x 720 one), every window shows
// wholly on it.
#include "app/u_fMenuTalvera.h"
#include "import/u_fTalvera.h"
#include "login/u_dmCon.h"
#include "login/u_frmLogin.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QScreen>

namespace {

TEST(SmallScreen, EveryWindowFitsTheScreenWithItsCommandsShown) {
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(available.size(), QSize(1280, 720)) << "the test's screen";
    TdmCon dm{[] { return login::DeploymentConfig{}; }};
    TfMenuTalvera mainWindow(dm);
    TfrmLogin& dialog = mainWindow.frmLogin();
    TfTalvera& importWindow = mainWindow.fTalvera();
    ASSERT_GT(importWindow.width(), available.width())
        << "the import window's form is wider than the screen";
    importWindow.move(-40, 300); // as a window manager might have left it

    for (QWidget* window : std::initializer_list<QWidget*>{&mainWindow, &dialog, &importWindow}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        QApplication::processEvents();
        // This platform draws no title bar. The frame's place is the window's: a window manager
        // puts its title bar of 30 pixels and edges of 4 around the window from there.
        const QRect frame(window->frameGeometry().topLeft(), window->size().grownBy({4, 34, 4, 4}));
        EXPECT_TRUE(available.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->isVisibleTo(window)) {
                EXPECT_TRUE(window->rect().contains(
                    QRect(button->mapTo(window, QPoint(0, 0)), button->size())))
                    << button->objectName().toStdString();
            }
        }
    }
    // With the preview panel shown the import window still fits: 720 pixels hold both panels.
    importWindow.Panel2->show();
    QApplication::processEvents();
    EXPECT_LE(importWindow.minimumSizeHint().height() + 38, available.height());
    const QRect frame(importWindow.frameGeometry().topLeft(),
                      importWindow.size().grownBy({4, 34, 4, 4}));
    EXPECT_TRUE(available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

} // namespace
