/*
 * Checks how login::DeploymentConfig::load turns a list of INI paths into connection settings, and
 * how it refuses a faulty file with a core::AppError whose message names that file. Each test
 * writes its INI files into a temporary directory owned by the fixture. It then either reads
 * fields of the loaded config or captures the refusal text through failureOf. The cases cover
 * which file of the list wins, defaults for absent keys, range and choice checks, quoting rules
 * for the password, the pairing rules of the [tls] section, and the example file installed with
 * the package.
 */
#include "login/DeploymentConfig.h"
#include "core/AppError.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets its own temporary directory, and every path that write returns lives in it and is
// removed with it.
class DeploymentConfigTest : public ::testing::Test {
protected:
    // Writes content byte for byte under name and returns the full path; writing the same name
    // again truncates the earlier file. A failed open is recorded as a test failure, but the path
    // is still returned.
    QString write(const QString& name, const QByteArray& content) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Returns the message of the AppError that load throws, or the text "<no error>" when loading
    // succeeds, so an unexpected success fails the string comparison with a readable value;
    // exceptions of other types escape and fail the test.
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

// The list is tried in order: missing.ini does not exist and is passed over, a.ini is read, and
// b.ini is never consulted, which the host check proves because b.ini names another host.
TEST_F(DeploymentConfigTest, TheFirstFileFoundIsRead) {
    const QString second = write(QStringLiteral("b.ini"), "[directory]\nhost = b.example.ro\n");
    const QString rootCert = write(QStringLiteral("root.crt"), "a certificate\n");
    // The quoted password keeps its semicolon; root_cert names a file written just before, because
    // a root certificate that cannot be read is refused.
    const QString first =
        write(QStringLiteral("a.ini"),
              "[directory]\nhost = db.example.ro\nport = 6432\n[account]\npassword = \"s3cr;et\"\n"
              "[limits]\nlock_timeout = 5\ncall_timeout = 90\n"
              "[tls]\ndirectory_mode = verify-full\ncompany_mode = verify-ca\nroot_cert = " +
                  rootCert.toUtf8() +
                  "\n"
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
    EXPECT_EQ(config.rootCert, rootCert);
    EXPECT_EQ(config.channelBinding, QStringLiteral("require"));

    // Loaded alone, b.ini shows the defaults for keys it leaves out: port 0, an empty password and
    // a lock wait of 30 seconds.
    const login::DeploymentConfig other = login::DeploymentConfig::load({second});
    EXPECT_EQ(other.directoryPort, 0) << "the default port";
    EXPECT_TRUE(other.password.isEmpty()) << "libpq's password file then applies";
    EXPECT_EQ(other.lockTimeoutSeconds, 30) << "the default wait for another user's lock";
}

// Each refusal is compared in full, so any change to the wording of these messages must be
// mirrored here.
TEST_F(DeploymentConfigTest, FaultsAreNamedWithTheirFile) {
    const QString missing = dir.filePath(QStringLiteral("missing.ini"));
    EXPECT_EQ(
        failureOf({missing}),
        QStringLiteral("Lipseste configuratia conexiunii: nu exista niciunul din fisierele ") +
            missing);

    // This file has an [account] section but no directory/host, and is refused for that alone.
    const QString noHost = write(QStringLiteral("nohost.ini"), "[account]\npassword = x\n");
    EXPECT_EQ(failureOf({noHost}),
              QStringLiteral("Fisierul de configurare %1 nu da adresa serverului (directory/host)")
                  .arg(noHost));

    // 70000 is above 65535, the largest TCP port, and the raw text is quoted back in the message.
    const QString badPort =
        write(QStringLiteral("port.ini"), "[directory]\nhost = h\nport = 70000\n");
    EXPECT_EQ(
        failureOf({badPort}),
        QStringLiteral("Fisierul de configurare %1: portul \"70000\" nu este valid").arg(badPort));

    // lock_timeout must be a whole number of seconds from 1 to 3600: 0 falls below, 3601 above,
    // and "forever" is not a number.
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

    // company_mode takes only the four libpq sslmode words listed in the message; "verify" is not
    // one of them.
    const QString badMode =
        write(QStringLiteral("tls.ini"), "[directory]\nhost = h\n[tls]\ncompany_mode = verify\n");
    EXPECT_EQ(
        failureOf({badMode}),
        QStringLiteral("Fisierul de configurare %1: tls/company_mode \"verify\" nu este unul din "
                       "require, prefer, verify-ca, verify-full")
            .arg(badMode));

    // A directory named like an INI file exists but cannot be read as a file, so it gets the
    // unreadable-file message, not the missing-file one.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    EXPECT_EQ(failureOf({folder}),
              QStringLiteral("Fisierul de configurare %1 nu poate fi citit").arg(folder));
}

// What the INI reader would change without a word is refused, naming the line; written as the
// example file says, the value arrives whole.
TEST_F(DeploymentConfigTest, AValueTheReaderWouldChangeIsRefusedUnlessWrittenAsItSays) {
    struct Case {
        const char* line;
        const char* outcome; // the password read, or the refusal's reason
    };
    const Case cases[] = {
        {"pa,ss", "contine \",\"; puneti-o intre ghilimele (in ele, \\\" pentru ghilimele si "
                  "\\\\ pentru bara inversa)"},
        {"pa\\ss", "contine \"\\\"; puneti-o intre ghilimele (in ele, \\\" pentru ghilimele si "
                   "\\\\ pentru bara inversa)"},
        {"pa;ss", "contine \";\"; puneti-o intre ghilimele (in ele, \\\" pentru ghilimele si "
                  "\\\\ pentru bara inversa)"},
        {"pa\"ss", "contine \"\"\"; puneti-o intre ghilimele (in ele, \\\" pentru ghilimele si "
                   "\\\\ pentru bara inversa)"},
        {"@String(x)", "incepe cu @; scrieti @@ in locul lui"},
        {"\"@String(x)\"", "incepe cu @; scrieti @@ in locul lui"},
        {"\"pa,ss\"", "pa,ss"},
        {"\"pa;ss\\\\x\\\"y\"", "pa;ss\\x\"y"},
        {"@@x", "@x"},
        {"pass ; a comment", "pass"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file of its own for each: the INI reader keeps what it read of a path.
        const QString path =
            write(QStringLiteral("quote%1.ini").arg(n++),
                  QByteArray("[directory]\nhost = h\n[account]\npassword = ") + c.line + "\n");
        // One table serves both outcomes: a successful load compares the password, and a throw
        // places the same outcome text into the refusal.
        try {
            EXPECT_EQ(login::DeploymentConfig::load({path}).password, QString::fromUtf8(c.outcome))
                << c.line;
        } catch (const core::AppError& e) {
            // Row 4 is the password line, coming after [directory], host and [account] in the
            // written file.
            EXPECT_EQ(e.message(), QStringLiteral("Fisierul de configurare %1, randul 4: valoarea "
                                                  "lui account/password %2")
                                       .arg(path, QString::fromUtf8(c.outcome)))
                << c.line;
        }
    }
}

// A [tls] section protects both connections or is refused, naming the setting to add; a root
// certificate that is not there is refused. Without [tls], nothing is protected.
TEST_F(DeploymentConfigTest, ATlsSectionProtectsBothConnectionsOrIsRefused) {
    const QString rootCert = write(QStringLiteral("root.crt"), "a certificate\n");
    struct Case {
        const char* tls;
        const char* refusal; // empty when accepted
        bool protectedBoth;
    };
    // With no [tls], the config is accepted and protects nothing. channel_binding = require alone
    // protects both connections, as do both verify modes with root_cert. root_cert alone is
    // accepted without protecting both. A mode for one side only is refused, naming the other
    // side's setting. A root_cert path that does not exist is refused.
    const Case cases[] = {
        {"", "", false},
        {"[tls]\nchannel_binding = require\n", "", true},
        {"[tls]\ndirectory_mode = verify-full\ncompany_mode = verify-ca\nroot_cert = ROOT\n", "",
         true},
        {"[tls]\nroot_cert = ROOT\n", "", false},
        {"[tls]\ndirectory_mode = verify-full\nroot_cert = ROOT\n",
         "sectiunea [tls] protejeaza doar conexiunea la directorul firmelor; adaugati "
         "tls/company_mode = verify-full (cu root_cert) sau tls/channel_binding = require",
         false},
        {"[tls]\ncompany_mode = verify-full\nchannel_binding = prefer\n",
         "sectiunea [tls] protejeaza doar conexiunea la baza de date a firmei; adaugati "
         "tls/directory_mode = verify-full (cu root_cert) sau tls/channel_binding = require",
         false},
        {"[tls]\ndirectory_mode = require\ncompany_mode = require\nroot_cert = /nu/exista.crt\n",
         "tls/root_cert \"/nu/exista.crt\" nu exista sau nu poate fi citit", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path =
            write(QStringLiteral("tls%1.ini").arg(n++),
                  "[directory]\nhost = h\n" + QByteArray(c.tls).replace("ROOT", rootCert.toUtf8()));
        const QString refusal = QString::fromUtf8(c.refusal);
        try {
            const login::DeploymentConfig config = login::DeploymentConfig::load({path});
            EXPECT_TRUE(refusal.isEmpty()) << c.tls;
            // Only the conjunction is compared, so a case marked false may still protect one side.
            EXPECT_EQ(config.protectsDirectory() && config.protectsCompany(), c.protectedBoth)
                << c.tls;
        } catch (const core::AppError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Fisierul de configurare %1: %2").arg(path, refusal))
                << c.tls;
        }
    }
}

// The example the package installs keeps the account's password from the network as shipped.
TEST_F(DeploymentConfigTest, TheShippedExampleProtectsBothConnections) {
    // WTALVERA_EXAMPLE_CONFIG is a macro holding the example file's path; this test fails if that
    // example loses its [tls] section or channel_binding = require.
    const login::DeploymentConfig config =
        login::DeploymentConfig::load({QStringLiteral(WTALVERA_EXAMPLE_CONFIG)});
    EXPECT_TRUE(config.hasTlsSection);
    EXPECT_TRUE(config.protectsDirectory());
    EXPECT_TRUE(config.protectsCompany());
    EXPECT_EQ(config.channelBinding, QStringLiteral("require"));
}

} // namespace
