#pragma once

#include <QWidget>

#include <memory>

class TdmCon;
class TfrmLogin;
class TfTalvera;
class QFrame;
class QLabel;
class QPushButton;

namespace Ui {
class TfMenuTalvera;
}

// The main window. Logged out it offers the Login button; after a successful login it shows the
// company database, the user and the import command. Closing it ends the program.
class TfMenuTalvera : public QWidget {
    Q_OBJECT

public:
    // The window makes the login dialog and the import window its commands open; both refer to
    // the connection module `dm`, which outlives them.
    explicit TfMenuTalvera(TdmCon& dm, QWidget* parent = nullptr);
    ~TfMenuTalvera() override;

    TfrmLogin& frmLogin() { return *m_frmLogin; }
    TfTalvera& fTalvera() { return *m_fTalvera; }

    QFrame* PanelLogin = nullptr;
    QFrame* PanelMenu = nullptr;
    QPushButton* ButtonLogin = nullptr;
    QPushButton* ButtonTalvera = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LabelDataBase = nullptr;
    QLabel* LabelUser = nullptr;
    // Shown after a login whose connections do not keep the account's password from the network.
    QLabel* LabelTlsWarning = nullptr;

    void ButtonLoginClick();
    void ButtonTalveraClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TfMenuTalvera> m_ui;
    TdmCon& m_dm;
    std::unique_ptr<TfrmLogin> m_frmLogin;
    std::unique_ptr<TfTalvera> m_fTalvera;
};
