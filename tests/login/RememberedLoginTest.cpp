/*
 * Drives TfrmLogin to check how it remembers the last company and user in ZuvKavat.json under
 * XDG_CONFIG_HOME. Each test points that variable at a fresh temporary folder and builds a module
 * and a dialog, and boxes.errors collects the error messages the dialog shows. Showing the dialog
 * reads the file into the dsLogin table and the edit boxes. Pressing the button saves the table
 * first, and a failed save stops the login before any query. The tests cover a first run,
 * keystrokes, separate users, damaged or non-regular files, links, and a write the disk refuses;
 * TearDown puts the variable back.
 */
#include "login/RememberedLogin.h"
#include "login/LoginFixture.h"
#include "login/u_frmLogin.h"
#include "support/QtPrinters.h"
#include "support/RecordingMessageBoxes.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using testing_support::LoginWorld;

namespace {

class RememberedLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        useHome(home.path());
        dm = LoginWorld::makeConnectionModule();
        dialog = std::make_unique<TfrmLogin>(*dm);
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", savedHome); }

    // The dialog looks at the variable at each load and save, so changing it between showings of
    // one dialog selects another user's file (TwoUsersKeepTheirOwnFile relies on this).
    static void useHome(const QString& path) { qputenv("XDG_CONFIG_HOME", path.toUtf8()); }
    QString filePath() const { return QDir(home.path()).filePath(QStringLiteral("ZuvKavat.json")); }
    QByteArray fileContent() const {
        QFile file(filePath());
        // An absent or unopenable file reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& content) const {
        QFile file(filePath());
        // A failed ASSERT here returns from this helper only, not from the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Hiding first makes each call a fresh showing, which reads the file again even when the
    // dialog is already visible.
    void showDialog() {
        dialog->hide();
        dialog->show();
    }
    void pressLogin() { QTest::mouseClick(dialog->Button1, Qt::LeftButton); }
    void type(const QString& company, const QString& user, const QString& password) {
        dialog->Edit1->setText(company);
        dialog->Edit2->setText(user);
        dialog->Edit3->setText(password);
    }

    // Captured as the fixture is built, before SetUp changes the variable.
    QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir home;
    testing_support::RecordingMessageBoxes boxes;
    std::unique_ptr<TdmCon> dm;
    std::unique_ptr<TfrmLogin> dialog;
};

TEST_F(RememberedLoginTest, FirstRunStartsEmptyAndOnePressRemembersTheTexts) {
    showDialog();
    EXPECT_TRUE(dialog->Edit1->text().isEmpty());
    EXPECT_TRUE(dialog->Edit2->text().isEmpty());
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_FALSE(QFile::exists(filePath()));

    type(QStringLiteral("Firma \"Ș\" SRL"), QStringLiteral("ana"),
         QStringLiteral("parola-secreta"));
    // The message is recorded with a full stop added.
    pressLogin(); // the company does not exist: the attempt fails after saving
    EXPECT_EQ(boxes.errors, QStringList{QStringLiteral("Companie inexistenta.")});
    ASSERT_TRUE(QFile::exists(filePath()));
    const QByteArray content = fileContent();
    EXPECT_FALSE(content.contains("parola-secreta")) << "the password is never written";
    const QJsonObject root = QJsonDocument::fromJson(content).object();
    EXPECT_EQ(root.value(QStringLiteral("rows"))
                  .toArray()
                  .first()
                  .toObject()
                  .value(QStringLiteral("company"))
                  .toString(),
              QStringLiteral("Firma \"Ș\" SRL"));
    // Two field definitions, company and username; the password has none.
    EXPECT_EQ(root.value(QStringLiteral("fields")).toArray().size(), 2);
    EXPECT_EQ(QFile(filePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions())
        << "readable by its owner only";
    // Hidden is included so that a leftover dot-named temporary file would also be listed.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("ZuvKavat.json")})
        << "no temporary file left behind";

    // The next showing, in a new dialog as in a new run, fills the boxes from the file.
    TfrmLogin next(*dm);
    next.show();
    EXPECT_EQ(next.Edit1->text(), QStringLiteral("Firma \"Ș\" SRL"));
    EXPECT_EQ(next.Edit2->text(), QStringLiteral("ana"));
    EXPECT_TRUE(next.Edit3->text().isEmpty());
}

// The table follows each edit. The first keystroke into an empty table creates its row, and a
// 250-character company is stored cut to 200.
TEST_F(RememberedLoginTest, EveryKeystrokeReachesTheTable) {
    showDialog();
    EXPECT_TRUE(dialog->dsLogin.rows().empty());
    QTest::keyClicks(dialog->Edit2, QStringLiteral("io"));
    ASSERT_EQ(dialog->dsLogin.rows().size(), 1u) << "typing into an empty table creates its row";
    EXPECT_EQ(dialog->dsLogin.current()->username, QStringLiteral("io"));
    QTest::keyClick(dialog->Edit2, Qt::Key_N);
    EXPECT_EQ(dialog->dsLogin.current()->username, QStringLiteral("ion"));
    dialog->Edit1->setText(QString(250, QLatin1Char('x')));
    EXPECT_EQ(dialog->dsLogin.current()->company.size(), 200) << "the field holds 200 characters";
}

// Each home folder keeps the texts typed while it was current; both presses may fail to log in,
// since only the saved texts are checked.
TEST_F(RememberedLoginTest, TwoUsersKeepTheirOwnFile) {
    QTemporaryDir other;
    LoginWorld& world = LoginWorld::get();
    showDialog();
    type(world.company("sha"), QStringLiteral("ana"), QStringLiteral("x"));
    pressLogin();
    useHome(other.path());
    showDialog();
    type(world.company("plain"), QStringLiteral("ion"), QStringLiteral("x"));
    pressLogin();

    useHome(home.path());
    showDialog();
    EXPECT_EQ(dialog->Edit1->text(), world.company("sha"));
    EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("ana"));
    useHome(other.path());
    showDialog();
    EXPECT_EQ(dialog->Edit1->text(), world.company("plain"));
    EXPECT_EQ(dialog->Edit2->text(), QStringLiteral("ion"));
}

struct DamageCase {
    const char* what;
    // Written as the file; or "<dir>" for a folder of that name, "<fifo>" for a FIFO, "<link>"
    // for a link to a FIFO, "<device>" for a link to an endless device, "<unreadable>" for a
    // link to a file whose every read fails (the process's own memory at address 0: no
    // permission bits, which root would ignore), "<100 MB>" for a sparse 100 MB file.
    QByteArray content;
};

class DamagedFile : public RememberedLoginTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, IsShownAsTheDialogOpensAndFillsNoBox) {
    const QByteArray& content = GetParam().content;
    // Used only by the "<link>" case, where the FIFO lies beside the file and the file is a link
    // to it.
    const QByteArray fifo = QFile::encodeName(QDir(home.path()).filePath(QStringLiteral("fifo")));
    if (content == "<dir>") {
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("ZuvKavat.json")));
    } else if (content == "<fifo>") {
        ASSERT_EQ(::mkfifo(QFile::encodeName(filePath()).constData(), 0600), 0);
    } else if (content == "<link>") {
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(QFile::decodeName(fifo), filePath()));
    } else if (content == "<device>") {
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), filePath()));
    } else if (content == "<unreadable>") {
        ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), filePath()));
    } else if (content == "<100 MB>") {
        QFile file(filePath());
        // Growing the file without writing leaves it sparse, so 100 MB costs no disk space.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(100 << 20));
    } else {
        writeFile(content);
    }
    // Set before the showing, so an unchanged text shows that the damaged file filled no box.
    dialog->Edit1->setText(QStringLiteral("inainte"));
    showDialog();
    ASSERT_EQ(boxes.errors.size(), 1) << GetParam().what;
    EXPECT_TRUE(boxes.errors.front().startsWith(QStringLiteral("Fisierul ") +
                                                QDir::toNativeSeparators(filePath()) +
                                                QStringLiteral(" nu poate fi citit: ")))
        << boxes.errors.front().toStdString();
    if (content == "<unreadable>") {
        // Parse failures mention a byte position; a failed read must be reported as such.
        EXPECT_FALSE(boxes.errors.front().contains(QStringLiteral("la octetul")))
            << "the read's failure, not a parse of nothing";
    }
    EXPECT_TRUE(dialog->isVisible()) << "the dialog opens all the same";
    EXPECT_EQ(dialog->Edit1->text(), QStringLiteral("inainte")) << "not filled from the file";
    EXPECT_FALSE(dialog->dsLogin.isOpen());

    // The next press starts again from an empty table holding the boxes' texts; what is not a
    // regular file is not written over, and says so (and a FIFO does not block the press).
    type(QStringLiteral("Firma Noua"), QStringLiteral("ana"), QStringLiteral("x"));
    pressLogin();
    // A folder, a FIFO or a link is not replaced. A link gets its own message, and afterwards the
    // path is still not a regular file.
    if (content == "<dir>" || content == "<fifo>" || content == "<link>" || content == "<device>") {
        const bool link = content == "<link>" || content == "<device>";
        ASSERT_EQ(boxes.errors.size(), 2);
        EXPECT_EQ(
            boxes.errors.back(),
            QStringLiteral("Fisierul ") + QDir::toNativeSeparators(filePath()) +
                (link ? QStringLiteral(
                            " nu poate fi scris: este o legatura simbolica; nu se scrie prin ea.")
                      : QStringLiteral(" nu poate fi scris: nu este un fisier.")));
        EXPECT_FALSE(QFileInfo(filePath()).isFile());
        return;
    }
    // The link to process memory is refused on saving too, and the login does not start.
    if (content == "<unreadable>") {
        ASSERT_EQ(boxes.errors.size(), 2);
        EXPECT_TRUE(boxes.errors.back().startsWith(QStringLiteral("Fisierul ") +
                                                   QDir::toNativeSeparators(filePath()) +
                                                   QStringLiteral(" nu poate fi scris: ")))
            << boxes.errors.back().toStdString();
        EXPECT_TRUE(dm->glNumeFirma.isEmpty()) << "the verification did not start";
        return;
    }
    // Every other damage is written over with a table of exactly the one row just typed.
    const QJsonObject root = QJsonDocument::fromJson(fileContent()).object();
    const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(QStringLiteral("company")).toString(),
              QStringLiteral("Firma Noua"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamageCase{"not JSON", "company=Demo"},
        DamageCase{
            "truncated",
            R"({"fields": [{"name": "company", "type": "text", "size": 200}, {"name": "usern)"},
        DamageCase{"an array", R"([{"company": "Demo SRL"}])"},
        DamageCase{"no field definitions",
                   R"({"rows": [{"company": "Demo SRL", "username": "demo"}]})"},
        DamageCase{"a field missing",
                   R"({"fields": [{"name": "company", "type": "text"}], "rows": []})"},
        DamageCase{
            "rows not a list",
            R"({"fields": [{"name": "company", "type": "text"}, {"name": "username", "type": "text"}], "rows": {}})"},
        DamageCase{
            "a value not text",
            R"({"fields": [{"name": "company", "type": "text"}, {"name": "username", "type": "text"}], "rows": [{"company": 5}]})"},
        DamageCase{"far too large", QByteArray(200 * 1024, ' ')}, DamageCase{"100 MB", "<100 MB>"},
        DamageCase{"a folder", "<dir>"}, DamageCase{"a FIFO", "<fifo>"},
        DamageCase{"a link to a FIFO", "<link>"}, DamageCase{"a link to a device", "<device>"},
        DamageCase{"unreadable", "<unreadable>"}));

TEST_F(RememberedLoginTest, AnUnwritableFolderStopsTheAttemptBeforeAnyQuery) {
    // A configuration home below a plain file cannot hold a folder, whatever the permissions.
    const QString blocker = QDir(home.path()).filePath(QStringLiteral("blocker"));
    // A plain file at "blocker" means "blocker/home" can never be created as a folder, whatever
    // the permissions.
    QFile(blocker).open(QIODevice::WriteOnly);
    useHome(blocker + QStringLiteral("/home"));
    showDialog();
    type(LoginWorld::get().company("sha"), QStringLiteral("ana"), QStringLiteral("parola"));
    pressLogin();
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.front().contains(QStringLiteral(" nu poate fi scris: ")))
        << boxes.errors.front().toStdString();
    EXPECT_TRUE(dm->glNumeFirma.isEmpty()) << "the verification did not start";
    // The directory connection never opened, so not even the company lookup ran.
    EXPECT_FALSE(dm->conZuvMob.isConnected()) << "no login query reached the server";
    EXPECT_TRUE(dialog->isVisible());
}

// A disk that refuses the write (a limit on the size of the files this process writes stands in
// for a full disk): the error is shown, the file of the last login stays whole, and no login is
// attempted.
TEST_F(RememberedLoginTest, AWriteTheDiskRefusesKeepsTheOldFileAndStopsTheAttempt) {
    const QByteArray before =
        R"({"fields": [{"name": "company", "type": "text", "size": 200}, {"name": "username", )"
        R"("type": "text", "size": 200}], "rows": [{"company": "Veche", "username": "ion"}]})";
    writeFile(before);
    showDialog();
    // The new content runs well past the 64-byte limit set below, so the save must fail.
    type(LoginWorld::get().company("sha") + QString(300, QLatin1Char('x')), QStringLiteral("ana"),
         QStringLiteral("parola"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Beyond the limit a write fails with EFBIG, and the signal that would end the process is
    // ignored for as long.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, so it can be raised back to the saved value.
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    pressLogin();
    // Restored right after the press, before any assertion, so later writes by the process are not
    // cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors.front().startsWith(
        QStringLiteral("Fisierul %1 nu poate fi scris: ").arg(filePath())))
        << boxes.errors.front().toStdString();
    // The old file is byte for byte as before the refused save.
    EXPECT_EQ(fileContent(), before);
    EXPECT_TRUE(dm->glNumeFirma.isEmpty()) << "the verification did not start";
    EXPECT_FALSE(dm->conZuvMob.isConnected()) << "no login query reached the server";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("ZuvKavat.json")})
        << "no half-written file left beside it";
}

// A link planted where the file goes, pointing at a file of the user's or at nothing: the save
// refuses it, the file it points at stays as it was, and no file is made where it points.
TEST_F(RememberedLoginTest, TheFileIsNeverWrittenThroughALink) {
    // A file of the user's that a write through the link would change.
    const QString victim = QDir(home.path()).filePath(QStringLiteral("important.txt"));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const QString nowhere = QDir(home.path()).filePath(QStringLiteral("created-by-the-link"));
    // Once with a link to an existing file, once with a link to a path that does not exist.
    for (const QString& target : {victim, nowhere}) {
        // Removes the previous round's link so the new one can be made.
        QFile::remove(filePath());
        ASSERT_TRUE(QFile::link(target, filePath()));
        boxes.errors.clear();
        showDialog();
        type(QStringLiteral("Firma Noua"), QStringLiteral("ana"), QStringLiteral("x"));
        pressLogin();
        ASSERT_FALSE(boxes.errors.isEmpty()) << target.toStdString();
        EXPECT_EQ(boxes.errors.back(),
                  QStringLiteral("Fisierul ") + QDir::toNativeSeparators(filePath()) +
                      QStringLiteral(
                          " nu poate fi scris: este o legatura simbolica; nu se scrie prin ea."));
        EXPECT_TRUE(QFileInfo(filePath()).isSymLink()) << "the link is left as it is";
        dialog->hide();
    }
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(RememberedLoginTest, ASuccessfulLoginIsRememberedToo) {
    LoginWorld& world = LoginWorld::get();
    showDialog();
    type(world.company("sha"), QStringLiteral("ana"), QStringLiteral("parola"));
    pressLogin();
    ASSERT_TRUE(boxes.errors.isEmpty()) << boxes.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Matches the file's indented layout, with a space after the colon.
    EXPECT_TRUE(fileContent().contains("\"username\": \"ana\""));
    // The password is absent even after a successful login.
    EXPECT_FALSE(fileContent().contains("parola"));
}

} // namespace
