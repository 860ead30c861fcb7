#include "login/DeploymentConfig.h"
#include "core/AppError.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class DeploymentConfigTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QString failureOf(const QStringList& searchList) {
        try {
            login::DeploymentConfig::load(searchList);
        } catch (const core::AppError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir dir;
};

TEST_F(DeploymentConfigTest, TheFirstFileFoundIsRead) {
    const QString second = write(QStringLiteral("b.ini"), "[directory]\nhost = b.example.ro\n");
    const QString first =
        write(QStringLiteral("a.ini"),
              "[directory]\nhost = db.example.ro\nport = 6432\n[account]\npassword = \"s3cr;et\"\n"
              "[limits]\nlock_timeout = 5\ncall_timeout = 90\n"
              "[tls]\ndirectory_mode = verify-full\ncompany_mode = verify-ca\nroot_cert = "
              "/etc/wtalvera/root.crt\n"
              "channel_binding = require\n");
    const login::DeploymentConfig config =
        login::DeploymentConfig::load({dir.filePath(QStringLiteral("missing.ini")), first, second});
    EXPECT_EQ(config.directoryHost, QStringLiteral("db.example.ro"));
    EXPECT_EQ(config.directoryPort, 6432);
    EXPECT_EQ(config.password, QStringLiteral("s3cr;et"));
    EXPECT_EQ(config.lockTimeoutSeconds, 5);
    EXPECT_EQ(config.callTimeoutSeconds, 90);
    EXPECT_EQ(config.directorySslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(config.companySslMode, QStringLiteral("verify-ca"));
    EXPECT_EQ(config.rootCert, QStringLiteral("/etc/wtalvera/root.crt"));
    EXPECT_EQ(config.channelBinding, QStringLiteral("require"));

    const login::DeploymentConfig other = login::DeploymentConfig::load({second});
    EXPECT_EQ(other.directoryPort, 0) << "the default port";
    EXPECT_TRUE(other.password.isEmpty()) << "libpq's password file then applies";
    EXPECT_EQ(other.lockTimeoutSeconds, 30) << "the default wait for another user's lock";
}

TEST_F(DeploymentConfigTest, FaultsAreNamedWithTheirFile) {
    const QString missing = dir.filePath(QStringLiteral("missing.ini"));
    EXPECT_EQ(
        failureOf({missing}),
        QStringLiteral("Lipseste configuratia conexiunii: nu exista niciunul din fisierele ") +
            missing);

    const QString noHost = write(QStringLiteral("nohost.ini"), "[account]\npassword = x\n");
    EXPECT_EQ(failureOf({noHost}),
              QStringLiteral("Fisierul de configurare %1 nu da adresa serverului (directory/host)")
                  .arg(noHost));

    const QString badPort =
        write(QStringLiteral("port.ini"), "[directory]\nhost = h\nport = 70000\n");
    EXPECT_EQ(
        failureOf({badPort}),
        QStringLiteral("Fisierul de configurare %1: portul \"70000\" nu este valid").arg(badPort));

    for (const char* value : {"0", "forever", "3601"}) {
        const QString badWait =
            write(QStringLiteral("wait.ini"),
                  QByteArray("[directory]\nhost = h\n[limits]\nlock_timeout = ") + value + "\n");
        EXPECT_EQ(failureOf({badWait}),
                  QStringLiteral(
                      "Fisierul de configurare %1: limits/lock_timeout \"%2\" nu este un numar "
                      "de secunde intre 1 si 3600")
                      .arg(badWait, QString::fromUtf8(value)));
    }

    const QString badMode =
        write(QStringLiteral("tls.ini"), "[directory]\nhost = h\n[tls]\ncompany_mode = verify\n");
    EXPECT_EQ(
        failureOf({badMode}),
        QStringLiteral("Fisierul de configurare %1: tls/company_mode \"verify\" nu este unul din "
                       "require, prefer, verify-ca, verify-full")
            .arg(badMode));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    EXPECT_EQ(failureOf({folder}),
              QStringLiteral("Fisierul de configurare %1 nu poate fi citit").arg(folder));
}

} // namespace
