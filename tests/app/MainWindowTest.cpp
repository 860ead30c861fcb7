/*
 * Drives the main window through its login: each test builds a connection module from LoginWorld
 * and a fresh main window, answers the modal login dialog from a timer queued before Login is
 * pressed, and reads the error boxes that RecordingMessageBoxes records instead of showing. A
 * passing login hides the login panel and shows the menu panel, which loggedIn() reads, and the
 * menu's import command opens the window's own import form.
 */
#include "app/u_fMenuTalvera.h"
#include "import/u_fTalvera.h"
#include "login/LoginFixture.h"
#include "login/u_frmLogin.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using testing_support::LoginWorld;

namespace {

class MainWindow : public ::testing::Test {
protected:
    // The window is shown so that the checks with isVisible(), such as the Login button's and the
    // TLS warning's, can pass; those answer false while the window itself is hidden.
    void SetUp() override {
        dm = LoginWorld::makeConnectionModule();
        window = std::make_unique<TfMenuTalvera>(*dm);
        dialog = &window->frmLogin();
        importWindow = &window->fTalvera();
        window->show();
    }

    // Presses Login in the main window and lets `inDialog` act on the modal dialog.
    void pressLogin(const std::function<void(TfrmLogin&)>& inDialog) {
        // The timer is queued before the click and runs inside the modal loop that the click
        // starts, so the dialog is already up and modal when `inDialog` acts on it.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(dialog->isVisible());
            ASSERT_EQ(QApplication::activeModalWidget(), dialog);
            inDialog(*dialog);
            // A dialog still open (nothing done, or a failed attempt) must be closed here: until
            // its modal loop ends, mouseClick does not return and the test would stop.
            if (dialog->isVisible())
                dialog->reject(); // the dialog's close box
        });
        QTest::mouseClick(window->ButtonLogin, Qt::LeftButton);
    }

    // isVisibleTo asks whether the panel would show along with the window, so the answer does not
    // depend on the window being on screen.
    bool loggedIn() const { return window->PanelMenu->isVisibleTo(window.get()); }

    testing_support::RecordingMessageBoxes boxes;
    // Declared before `window`, which keeps a reference to it, so the module is destroyed after
    // the window.
    std::unique_ptr<TdmCon> dm;
    std::unique_ptr<TfMenuTalvera> window;
    TfrmLogin* dialog = nullptr;
    TfTalvera* importWindow = nullptr;
};

TEST_F(MainWindow, StartsLoggedOutWithTheVersionLabel) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("fMenuTalvera"));
    // The form's size and the login panel's and button's geometry are its fixed design values.
    EXPECT_EQ(window->size(), QSize(394, 255));
    EXPECT_TRUE(window->PanelLogin->isVisibleTo(window.get()));
    EXPECT_FALSE(loggedIn());
    EXPECT_EQ(window->PanelLogin->geometry(), QRect(0, 0, 394, 51)) << "docked at the top";
    EXPECT_EQ(window->ButtonLogin->geometry(), QRect(16, 8, 75, 31));
    EXPECT_EQ(window->ButtonTalvera->text(), QStringLiteral("Import incasari debitori-creditori"));
    const QRegularExpression version(QStringLiteral(R"(^wTalvera v\. \d{4}\.\d{2}\.\d{2}$)"));
    EXPECT_TRUE(version.match(window->Label1->text()).hasMatch())
        << window->Label1->text().toStdString();
    EXPECT_EQ(window->Label2->text(), window->Label1->text());
    // Bold may come from the label's font or from its style sheet; either is accepted.
    EXPECT_TRUE(window->Label1->font().bold() ||
                window->Label1->styleSheet().contains(QStringLiteral("bold")));
    // Anchored top-right: a wider window moves the label with its right edge.
    const int rightGap = window->PanelLogin->width() - window->Label1->geometry().right();
    window->resize(600, 255);
    // Lets the resize reach the panel and its anchored label before the gap is measured again.
    QApplication::processEvents();
    EXPECT_EQ(window->PanelLogin->width() - window->Label1->geometry().right(), rightGap);
}

TEST_F(MainWindow, ClosingTheDialogWithoutSuccessKeepsTheLoggedOutState) {
    // Nothing is typed: the dialog is closed as by its close box, and the state must stay as it
    // was.
    pressLogin([](TfrmLogin&) {});
    EXPECT_FALSE(loggedIn());
    EXPECT_TRUE(window->ButtonLogin->isVisible());

    // A failed attempt, then the close box: still logged out, and Login can be pressed again.
    pressLogin([&](TfrmLogin& d) {
        // A company no database has: pressing Button1 tries the login and fails with the error box
        // checked below, leaving the dialog open.
        d.Edit1->setText(QStringLiteral("Firma care nu exista"));
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("Companie inexistenta.")});
    EXPECT_FALSE(loggedIn());
    // Login stays enabled, so the dialog can be opened again after a failure.
    EXPECT_TRUE(window->ButtonLogin->isEnabled());
}

// After a login whose connections leave the account's password open to the network, the window
// says so; with the connections protected, it says nothing.
TEST_F(MainWindow, ALoginWithoutProtectionSaysSo) {
    LoginWorld& world = LoginWorld::get();
    const auto logIn = [&] {
        pressLogin([&](TfrmLogin& d) {
            // A company that LoginWorld knows, with the user and password it accepts.
            d.Edit1->setText(world.company("sha"));
            d.Edit2->setText(QStringLiteral("ana"));
            d.Edit3->setText(QStringLiteral("parola"));
            QTest::mouseClick(d.Button1, Qt::LeftButton);
        });
    };
    logIn();
    ASSERT_TRUE(loggedIn()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window->LabelTlsWarning->isVisible());
    EXPECT_EQ(window->LabelTlsWarning->text(),
              QStringLiteral("Parola contului zuv nu este protejata pe retea: puneti in "
                             "wtalvera.ini, la [tls], channel_binding = require."));

    // A second connection module whose connections are protected, with a new window over it; the
    // old window goes with the reassignment.
    dm = LoginWorld::makeConnectionModule(LoginWorld::Tls::Protected);
    window = std::make_unique<TfMenuTalvera>(*dm);
    // The dialog belonged to the old window, so it is taken again from the new one before the next
    // login.
    dialog = &window->frmLogin();
    window->show();
    logIn();
    ASSERT_TRUE(loggedIn()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(window->LabelTlsWarning->isVisible());
}

TEST_F(MainWindow, ASuccessfulLoginShowsTheDatabaseAndTheUserAsTyped) {
    LoginWorld& world = LoginWorld::get();
    pressLogin([&](TfrmLogin& d) {
        d.Edit1->setText(world.company("sha"));
        d.Edit2->setText(QStringLiteral("ana"));
        d.Edit3->setText(QStringLiteral("parola"));
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(loggedIn());
    EXPECT_FALSE(window->PanelLogin->isVisibleTo(window.get()));
    // The label shows the database's name; the company typed in Edit1 is another text.
    EXPECT_EQ(window->LabelDataBase->text(), world.a().name())
        << "the database's name, not the company's";
    EXPECT_EQ(window->LabelUser->text(), QStringLiteral("User ana"));
    EXPECT_TRUE(window->ButtonTalvera->isVisible());
    EXPECT_EQ(window->PanelMenu->geometry(), window->rect()) << "the menu panel fills the window";

    // The import command shows the one import window, non-modally; a second press finds it.
    EXPECT_FALSE(importWindow->isVisible());
    // Two presses in a row: the second must find the window the first showed, not open another.
    QTest::mouseClick(window->ButtonTalvera, Qt::LeftButton);
    QTest::mouseClick(window->ButtonTalvera, Qt::LeftButton);
    EXPECT_TRUE(importWindow->isVisible());
    EXPECT_FALSE(importWindow->isModal());
    int importWindows = 0;
    // Counting visible import windows among all top-level widgets would catch a second one created
    // by the second press.
    for (QWidget* w : QApplication::topLevelWidgets())
        importWindows += qobject_cast<TfTalvera*>(w) && w->isVisible() ? 1 : 0;
    EXPECT_EQ(importWindows, 1);
}

} // namespace
