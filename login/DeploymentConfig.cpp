/*
 * Finds and reads the connection configuration file. load takes the first existing file of a
 * search list, by default the one beside the program and then the one in the machine-wide folder.
 * It refuses INI lines QSettings would alter without a word, then reads the directory, account,
 * limits and tls keys into a DeploymentConfig, checking each range and allowed value. Every
 * refusal is a core::AppError naming the file. protectsDirectory and protectsCompany tell whether
 * each connection is protected, and load uses them to refuse a [tls] section that protects only
 * one of the two.
 */
#include "login/DeploymentConfig.h"

#include "core/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace login {

namespace {

// Where an administrator puts the configuration for every user of the machine.
QString systemConfigFolder() {
#ifdef _WIN32
    // On Windows the folder sits under the ProgramData environment folder; elsewhere it is a fixed
    // path.
    return QDir(qEnvironmentVariable("ProgramData")).filePath(QStringLiteral("wTalvera"));
#else
    return QStringLiteral("/etc/wtalvera");
#endif
}

// Values the INI reader would change without a word: unquoted, a comma makes a list, a backslash
// starts an escape, a quote inside the value is misread, and a ';' right after a character ends
// the value there; quoted or not, a leading '@' names a type ("@@" stands for one '@'). Refuses
// the first such line, naming it.
void requireQuotesWhereNeeded(const QString& path, const QByteArray& content) {
    // `section` and `number` track where the current line stands, for the refusal's message.
    QString section;
    int number = 0;
    for (const QByteArray& raw : content.split('\n')) {
        ++number;
        // Trimmed, so indented keys are read and the '\r' of a Windows line ending does not reach
        // the value checks.
        const QString line = QString::fromUtf8(raw).trimmed();
        // A section header only changes the section named in later refusals.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Blank lines, comment lines and lines without '=' carry no value and are passed over.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')) || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        const bool quoted = value.startsWith(QLatin1Char('"'));
        // For a quoted value the '@' rule looks past the opening quote, so "@x" and @x are both
        // refused while @@x is not.
        const QString text = quoted ? value.mid(1) : value;
        const auto refuse = [&](const QString& why) {
            throw core::AppError(QStringLiteral("Fisierul de configurare %1, randul %2: valoarea "
                                                "lui %3/%4 %5")
                                     .arg(path)
                                     .arg(number)
                                     .arg(section, key, why));
        };
        if (text.startsWith(QLatin1Char('@')) && !text.startsWith(QLatin1String("@@")))
            refuse(QStringLiteral("incepe cu @; scrieti @@ in locul lui"));
        // Inside quotes, commas, semicolons and escapes are read as written, so only the '@' rule
        // applies.
        if (quoted)
            continue;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const QChar c = value[i];
            // A ';' after a space starts a comment, and nothing after it is checked: "host = db1 ;
            // main" passes, "host = db;1" is refused.
            if (c == QLatin1Char(';') && i > 0 && value[i - 1].isSpace())
                break; // a comment from here on
            if (c == QLatin1Char(';') || c == QLatin1Char(',') || c == QLatin1Char('\\') ||
                c == QLatin1Char('"'))
                refuse(QStringLiteral("contine \"%1\"; puneti-o intre ghilimele (in ele, \\\" "
                                      "pentru ghilimele si \\\\ pentru bara inversa)")
                           .arg(c));
        }
    }
}

} // namespace

// Protected when channel binding is required or the TLS mode verifies the server (verify-ca,
// verify-full); "require" or "prefer" alone does not count.
bool DeploymentConfig::protectsDirectory() const {
    return channelBinding == QLatin1String("require") ||
           directorySslMode.startsWith(QLatin1String("verify-"));
}

bool DeploymentConfig::protectsCompany() const {
    return channelBinding == QLatin1String("require") ||
           companySslMode.startsWith(QLatin1String("verify-"));
}

// The file beside the executable comes first, so it wins over the machine-wide one when both
// exist.
QStringList DeploymentConfig::defaultSearchList() {
    const QString name = QString::fromLatin1(fileName);
    return {QDir(QCoreApplication::applicationDirPath()).filePath(name),
            QDir(systemConfigFolder()).filePath(name)};
}

DeploymentConfig DeploymentConfig::load(const QStringList& searchList) {
    QString path;
    for (const QString& candidate : searchList) {
        // Only existence is tested here: a folder or an unreadable file of that name is refused
        // below, not skipped for the next candidate.
        if (QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty())
        throw core::AppError(
            QStringLiteral("Lipseste configuratia conexiunii: nu exista niciunul din fisierele %1")
                .arg(searchList.join(QStringLiteral(", "))));
    QFile probe(path);
    if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly))
        throw core::AppError(
            QStringLiteral("Fisierul de configurare %1 nu poate fi citit").arg(path));
    // The raw bytes are checked before QSettings parses them, because once parsed, an altered
    // value can no longer be told from the one meant.
    requireQuotesWhereNeeded(path, probe.readAll());
    probe.close();

    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw core::AppError(
            QStringLiteral("Fisierul de configurare %1 este deteriorat").arg(path));
    DeploymentConfig config;
    config.directoryHost = settings.value(QStringLiteral("directory/host")).toString().trimmed();
    if (config.directoryHost.isEmpty())
        throw core::AppError(
            QStringLiteral("Fisierul de configurare %1 nu da adresa serverului (directory/host)")
                .arg(path));
    const QString port = settings.value(QStringLiteral("directory/port")).toString().trimmed();
    // An absent or empty port leaves directoryPort at its default. A given one must be a whole
    // number from 1 to 65535: "5432" passes, "0" and "70000" are refused.
    if (!port.isEmpty()) {
        bool ok = false;
        config.directoryPort = port.toInt(&ok);
        if (!ok || config.directoryPort < 1 || config.directoryPort > 65535)
            throw core::AppError(
                QStringLiteral("Fisierul de configurare %1: portul \"%2\" nu este valid")
                    .arg(path, port));
    }
    // The password is not trimmed, so spaces at its edges stay part of it.
    config.password = settings.value(QStringLiteral("account/password")).toString();
    // Each limit is optional, and an empty one keeps the field's default. A given one must be
    // whole seconds from 1 to `most`, e.g. lock_timeout "7200" is refused against 3600.
    const auto seconds = [&](const char* key, int& into, int most) {
        const QString text =
            settings.value(QStringLiteral("limits/") + QLatin1String(key)).toString().trimmed();
        if (text.isEmpty())
            return;
        bool ok = false;
        into = text.toInt(&ok);
        if (!ok || into < 1 || into > most)
            throw core::AppError(
                QStringLiteral(
                    "Fisierul de configurare %1: limits/%2 \"%3\" nu este un numar de secunde "
                    "intre 1 si %4")
                    .arg(path, QLatin1String(key), text)
                    .arg(most));
    };
    seconds("lock_timeout", config.lockTimeoutSeconds, 3600);
    seconds("call_timeout", config.callTimeoutSeconds, 86400);
    // An empty value passes and comes back empty; any other must match one of `allowed` exactly,
    // case included.
    const auto tlsValue = [&](const char* key, const QStringList& allowed) {
        const QString value =
            settings.value(QStringLiteral("tls/") + QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty() && !allowed.contains(value))
            throw core::AppError(
                QStringLiteral("Fisierul de configurare %1: tls/%2 \"%3\" nu este unul din %4")
                    .arg(path, QLatin1String(key), value, allowed.join(QStringLiteral(", "))));
        return value;
    };
    const QStringList modes = {QStringLiteral("require"), QStringLiteral("prefer"),
                               QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    config.directorySslMode = tlsValue("directory_mode", modes);
    config.companySslMode = tlsValue("company_mode", modes);
    // Channel binding takes its own list: "disable" is allowed here, while the verify modes are
    // not.
    config.channelBinding =
        tlsValue("channel_binding",
                 {QStringLiteral("require"), QStringLiteral("prefer"), QStringLiteral("disable")});
    config.rootCert = settings.value(QStringLiteral("tls/root_cert")).toString().trimmed();
    // Records whether a [tls] section exists at all, so that the one-sided protection check
    // applies only to a file that has one.
    config.hasTlsSection = settings.childGroups().contains(QStringLiteral("tls"));
    // A certificate authority that is not there would leave the server unverified in silence.
    if (!config.rootCert.isEmpty() && !QFileInfo(config.rootCert).isReadable())
        throw core::AppError(
            QStringLiteral("Fisierul de configurare %1: tls/root_cert \"%2\" nu exista sau nu "
                           "poate fi citit")
                .arg(path, config.rootCert));
    // A [tls] section that protects one connection and leaves the other open would still hand
    // the account's password to a relay in the path.
    if (config.hasTlsSection && config.protectsDirectory() != config.protectsCompany())
        throw core::AppError(
            QStringLiteral("Fisierul de configurare %1: sectiunea [tls] protejeaza doar conexiunea "
                           "%2; adaugati tls/%3 = verify-full (cu root_cert) sau "
                           "tls/channel_binding = require")
                .arg(path,
                     config.protectsDirectory() ? QStringLiteral("la directorul firmelor")
                                                : QStringLiteral("la baza de date a firmei"),
                     config.protectsDirectory() ? QStringLiteral("company_mode")
                                                : QStringLiteral("directory_mode")));
    return config;
}

} // namespace login
