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
    return QDir(qEnvironmentVariable("ProgramData")).filePath(QStringLiteral("wTalvera"));
#else
    return QStringLiteral("/etc/wtalvera");
#endif
}

} // namespace

QStringList DeploymentConfig::defaultSearchList() {
    const QString name = QString::fromLatin1(fileName);
    return {QDir(QCoreApplication::applicationDirPath()).filePath(name),
            QDir(systemConfigFolder()).filePath(name)};
}

DeploymentConfig DeploymentConfig::load(const QStringList& searchList) {
    QString path;
    for (const QString& candidate : searchList) {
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
    if (!port.isEmpty()) {
        bool ok = false;
        config.directoryPort = port.toInt(&ok);
        if (!ok || config.directoryPort < 1 || config.directoryPort > 65535)
            throw core::AppError(
                QStringLiteral("Fisierul de configurare %1: portul \"%2\" nu este valid")
                    .arg(path, port));
    }
    config.password = settings.value(QStringLiteral("account/password")).toString();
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
    config.channelBinding =
        tlsValue("channel_binding",
                 {QStringLiteral("require"), QStringLiteral("prefer"), QStringLiteral("disable")});
    config.rootCert = settings.value(QStringLiteral("tls/root_cert")).toString().trimmed();
    return config;
}

} // namespace login
