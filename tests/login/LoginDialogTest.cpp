/*
 * Drives the TfrmLogin dialog against the sandbox databases prepared by LoginWorld, with error
 * texts and their details collected in boxes. SetUp builds a fresh TdmCon and dialog for each
 * test. Each test then fills the company, user and password edits and presses Login by mouse or
 * Enter. It checks the collected errors, the dialog's visibility and result, which edits kept
 * their text, and the user stored in the connection module. Two tests put a TcpProxy in front of a
 * server and stop it so that server cannot be reached, then start it again to show that a second
 * press succeeds in the same dialog.
 */
#include "login/LoginFixture.h"
#include "login/u_frmLogin.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"
#include "support/Sandbox.h"
#include "support/TcpProxy.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testing_support::LoginWorld;

namespace {

// The login's words for a server it cannot reach.
QString unreachable(const QString& role, const QString& host, int port) {
    // The role is the word the dialog uses for the server: "central" for the directory and
    // "companiei" for the company. The port goes through its own arg so that the int is formatted
    // as a number.
    return QStringLiteral("Serverul %1 (%2, portul %3) nu poate fi folosit: nu raspunde, refuza "
                          "legatura, baza de date nu exista acolo sau certificatul sau nu este cel "
                          "asteptat. Autentificarea nu s-a facut; verificati legatura la retea si "
                          "setarile din wtalvera.ini, apoi incercati din nou.")
        .arg(role, host)
        .arg(port);
}

// boxes is declared before dm and dialog, so it exists while they are built and outlives them.
// world is shared by every test and is not reset between them.
class LoginDialog : public ::testing::Test {
protected:
    void SetUp() override {
        world = &LoginWorld::get();
        dm = LoginWorld::makeConnectionModule();
        // The dialog is built on *dm; because it is declared after dm, it is destroyed first.
        dialog = std::make_unique<TfrmLogin>(*dm);
    }

    // Edit1, Edit2 and Edit3 hold the company, the user and the password, in that order.
    void type(const QString& company, const QString& user, const QString& password) {
        dialog->Edit1->setText(company);
        dialog->Edit2->setText(user);
        dialog->Edit3->setText(password);
    }

    LoginWorld* world = nullptr;
    testing_support::RecordingMessageBoxes boxes;
    std::unique_ptr<TdmCon> dm;
    std::unique_ptr<TfrmLogin> dialog;
};

TEST_F(LoginDialog, FormAsLaidOut) {
    EXPECT_EQ(dialog->objectName(), QStringLiteral("frmLogin"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("frmLogin"));
    EXPECT_EQ(dialog->size(), QSize(362, 158));
    EXPECT_EQ(dialog->Edit3->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog->Button1->isDefault());
    EXPECT_EQ(dialog->Button1->text(), QStringLiteral("Login"));
    // Tab order: password, Login, company, user name, and round again.
    QList<QWidget*> order;
    // Walks the focus chain once round from the password box, keeping only widgets that take focus
    // by Tab, which gives the tab order.
    QWidget* w = dialog->Edit3;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w;
        w = w->nextInFocusChain();
    } while (w != dialog->Edit3);
    EXPECT_EQ(order,
              (QList<QWidget*>{dialog->Edit3, dialog->Button1, dialog->Edit1, dialog->Edit2}));
    for (auto* edit : {dialog->Edit1, dialog->Edit2, dialog->Edit3})
        EXPECT_EQ(edit->font().pointSize(), 8);
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("Label1"))->font().pointSize(), 9);
}

// The directory's server is away when Login is pressed (a relay stands for it, stopped): a
// Romanian sentence naming that server, libpq's text in the details; the dialog and its texts
// stay, and the same press works once it is back.
TEST_F(LoginDialog, ADirectoryServerThatIsAwayIsNamedAndTheNextPressWorks) {
    const db::ConnectionSettings direct =
        testing_support::sandboxSettings(QStringLiteral("zuv_mob"));
    // The proxy forwards to the real directory server. The relayed module connects to the proxy's
    // own port, so stopping the proxy cuts off the directory while its database stays up.
    testing_support::TcpProxy directory(direct.host.toStdString(), direct.effectivePort());
    // The config is built in code rather than read from a file; only the directory points at the
    // proxy, and TLS is left off.
    TdmCon relayed([&] {
        login::DeploymentConfig config;
        config.directoryHost = direct.host;
        config.directoryPort = directory.port();
        config.password = direct.password;
        return config;
    });
    TfrmLogin relayedDialog(relayed);
    relayedDialog.show();
    relayedDialog.Edit1->setText(world->company("sha"));
    relayedDialog.Edit2->setText(QStringLiteral("ana"));
    relayedDialog.Edit3->setText(QStringLiteral("parola"));
    // The proxy is stopped after the texts are typed but before the press, so only the connection
    // attempt fails.
    directory.stop();
    QTest::mouseClick(relayedDialog.Button1, Qt::LeftButton);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(boxes.errors.front(),
              unreachable(QStringLiteral("central"), direct.host, directory.port()));
    ASSERT_EQ(boxes.errorDetails.size(), 1);
    // The details carry libpq's own message, which names the proxy's port rather than the real
    // one.
    EXPECT_TRUE(
        boxes.errorDetails.front().contains(QStringLiteral("port %1 failed").arg(directory.port())))
        << boxes.errorDetails.front().toStdString();
    EXPECT_TRUE(relayedDialog.isVisible());
    EXPECT_EQ(relayedDialog.Edit3->text(), QStringLiteral("parola"));

    directory.start();
    QTest::mouseClick(relayedDialog.Button1, Qt::LeftButton);
    // There is still exactly one error after the second press, so the retry reported nothing new.
    EXPECT_EQ(boxes.errors.size(), 1) << boxes.errors.back().toStdString();
    EXPECT_EQ(relayedDialog.result(), QDialog::Accepted);
}

// Likewise the company's server, once the directory has pointed at it: the context is not
// filled, and the same press works once the server is back.
TEST_F(LoginDialog, ACompanyServerThatIsAwayIsNamedAndTheNextPressWorks) {
    // The row inserted below keeps the real database name of world->a() but points at this proxy's
    // port, so only the company connection goes through the relay.
    const db::ConnectionSettings direct = world->a().settings();
    testing_support::TcpProxy company(direct.host.toStdString(), direct.effectivePort());
    // The " relay" suffix still begins with the world's prefix, so LoginWorld's destructor deletes
    // this row with the others.
    const QString name = world->company("sha") + QStringLiteral(" relay");
    testing_support::runSql(
        testing_support::sandboxSettings(QStringLiteral("zuv_mob")),
        QStringLiteral("insert into m_firma (nume_firma, ip, port, db_name, pw_hash_type) "
                       "values ('%1', '%2', %3, '%4', 'HashSHA2')")
            .arg(name, direct.host)
            .arg(company.port())
            .arg(world->a().name()));
    dialog->show();
    type(name, QStringLiteral("ana"), QStringLiteral("parola"));
    company.stop();
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(boxes.errors.front(),
              unreachable(QStringLiteral("companiei"), direct.host, company.port()));
    ASSERT_EQ(boxes.errorDetails.size(), 1);
    EXPECT_TRUE(
        boxes.errorDetails.front().contains(QStringLiteral("port %1 failed").arg(company.port())))
        << boxes.errorDetails.front().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dm->glUser.isEmpty()) << "the context is filled only after every check";

    company.start();
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.errors.size(), 1) << boxes.errors.back().toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dm->glUser, QStringLiteral("ana"));
}

TEST_F(LoginDialog, FocusStartsInThePasswordBox) {
    dialog->show();
    EXPECT_EQ(dialog->focusWidget(), dialog->Edit3);
}

// "gresita" does not match ana's stored SHA-256 of "parola" in company A, so the credentials check
// fails.
TEST_F(LoginDialog, AFailedCheckKeepsTheDialogAndItsTexts) {
    dialog->show();
    type(world->company("sha"), QStringLiteral("ana"), QStringLiteral("gresita"));
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("User, Password eronate.")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->Edit1->text(), world->company("sha"));
    EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("ana"));
    EXPECT_EQ(dialog->Edit3->text(), QStringLiteral("gresita"));
}

// fara exists in company A with the right password but has no aplicatie_mob_emitent row, so login
// stops at the grant check and the message echoes the name as typed.
TEST_F(LoginDialog, UserWithoutGrantGetsTheNameAsTypedThenTheDisplayStop) {
    dialog->show();
    type(world->company("sha"), QStringLiteral("fara"), QStringLiteral("parola"));
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral(
                                "Aplicatia wtalvera nu este disponibila pentru user-ul fara.")});
}

// A password typed and abandoned, by Escape or by closing the window, is gone when the dialog
// opens again; the company and user name stay.
TEST_F(LoginDialog, AnAbandonedPasswordIsNotKept) {
    // The same dialog is reused: the second round reopens it after the Escape round, and type
    // refills all three edits each time.
    for (const bool escape : {true, false}) {
        dialog->show();
        type(world->company("sha"), QStringLiteral("ana"), QStringLiteral("abandonata"));
        if (escape)
            QTest::keyClick(dialog->Edit3, Qt::Key_Escape);
        else
            dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(dialog->Edit3->text().isEmpty()) << (escape ? "Escape" : "closed");
        EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("ana"));
    }
}

// Return in the company box presses Button1 because it is the dialog's default button.
TEST_F(LoginDialog, EnterPressesLoginAndSuccessClearsOnlyThePassword) {
    dialog->show();
    type(world->company("sha"), QStringLiteral("ana"), QStringLiteral("parola"));
    QTest::keyClick(dialog->Edit1, Qt::Key_Return);
    EXPECT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->Edit1->text(), world->company("sha"));
    EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("ana"));
    EXPECT_TRUE(dialog->Edit3->text().isEmpty());
    EXPECT_EQ(dm->glUser, QStringLiteral("ana"));
}

TEST_F(LoginDialog, AServerThatIsDownIsToldInRomanianWithLibpqsTextInTheDetails) {
    dialog->show();
    type(world->company("nullport"), QStringLiteral("ana"), QStringLiteral("parola"));
    QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_EQ(boxes.errors.front(),
              unreachable(QStringLiteral("companiei"), QStringLiteral("127.0.0.1"), 5432));
    ASSERT_EQ(boxes.errorDetails.size(), 1);
    EXPECT_TRUE(boxes.errorDetails.front().startsWith(
        QStringLiteral("connection to server at \"127.0.0.1\", port 5432 failed")))
        << boxes.errorDetails.front().toStdString();
    EXPECT_TRUE(dialog->isVisible());
}

} // namespace
