/*
 * Keeps the remembered company and username as rows in memory and moves them to and from a JSON
 * file holding a fields list and a rows list. load checks the file step by step and throws
 * AppError at the first fault, leaving the table closed. save writes the same layout and refuses a
 * path that is a link, is not a regular file or belongs to another user. The open flag gates
 * access: while closed, current returns null and the setters do nothing.
 */
#include "login/RememberedLogin.h"

#include "FileOwner.h"

#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <QStandardPaths>

namespace login {

namespace {

// A remembered login is a few hundred bytes; anything much larger is not one.
constexpr qint64 maximumFileSize = 64 * 1024;

// The only two field names: load requires both as text definitions, and save writes both.
const QString companyField = QStringLiteral("company");
const QString usernameField = QStringLiteral("username");

// Marked noreturn, so callers can end a branch with it; the path is shown with the platform's
// separators.
[[noreturn]] void fail(const QString& path, const QString& why) {
    throw core::AppError(QStringLiteral("Fisierul %1 nu poate fi citit: %2")
                             .arg(QDir::toNativeSeparators(path), why));
}

// The order of definitions does not matter, and other names or kinds are skipped. A company
// definition whose type is not text does not count, so the load fails.
void checkFields(const QString& path, const QJsonValue& fields) {
    if (!fields.isArray())
        fail(path, QStringLiteral("lipsesc definitiile campurilor"));
    bool company = false;
    bool username = false;
    for (const QJsonValue& f : fields.toArray()) {
        const QJsonObject def = f.toObject();
        const QString name = def.value(QStringLiteral("name")).toString();
        if (def.value(QStringLiteral("type")).toString() != QLatin1String("text"))
            continue;
        company = company || name == companyField;
        username = username || name == usernameField;
    }
    if (!company || !username)
        fail(path, QStringLiteral("campurile company si username nu sunt definite"));
}

QString fieldValue(const QString& path, const QJsonObject& row, const QString& field) {
    const QJsonValue value = row.value(field);
    // A missing or null field reads as empty text; a number or any other non-string value fails
    // the load.
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        fail(path, QStringLiteral("campul %1 nu este text").arg(field));
    // Longer values are cut to fieldSize, so 250 characters become the first 200.
    return value.toString().left(RememberedLogin::fieldSize);
}

} // namespace

QString RememberedLogin::defaultPath() {
#ifdef Q_OS_WIN
    const QString folder = qEnvironmentVariable("APPDATA");
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    return QDir(folder).filePath(QString::fromLatin1(fileName));
}

void RememberedLogin::open() {
    // Opening a table that is already open keeps its rows.
    if (!m_open) {
        m_rows.clear();
        m_open = true;
    }
}

void RememberedLogin::close() {
    m_open = false;
    m_rows.clear();
}

// Only the first row is current. Extra rows from a loaded file are kept and saved but are never
// reached through this.
const RememberedLogin::Row* RememberedLogin::current() const {
    return m_open && !m_rows.empty() ? &m_rows.front() : nullptr;
}

RememberedLogin::Row& RememberedLogin::currentForWriting() {
    // An empty table gets one blank row, so setting only the username leaves the company empty.
    if (m_rows.empty())
        m_rows.push_back({});
    return m_rows.front();
}

void RememberedLogin::setCompany(const QString& value) {
    if (m_open)
        currentForWriting().company = value.left(fieldSize);
}

void RememberedLogin::setUsername(const QString& value) {
    if (m_open)
        currentForWriting().username = value.left(fieldSize);
}

void RememberedLogin::load(const QString& path) {
    close();
    const QFileInfo info(path);
    if (!info.isFile())
        fail(path, QStringLiteral("nu este un fisier"));
    // Rejects a large file before opening it; the capped read below checks the size again.
    if (info.size() > maximumFileSize)
        fail(path,
             QStringLiteral("are %1 octeti, prea mult pentru un login memorat").arg(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    // Read no more than the cap, whatever the file grew to since it was looked at.
    const QByteArray content = file.read(maximumFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        fail(path, file.errorString());
    // Reading one byte past the cap tells a file at the cap from a larger one: 65536 bytes pass,
    // 65537 fail.
    if (content.size() > maximumFileSize)
        fail(path, QStringLiteral("este prea mare pentru un login memorat"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    // The message gives the parser's byte offset, so the fault can be found in the file.
    if (error.error != QJsonParseError::NoError)
        fail(path, QStringLiteral("%1 (la octetul %2)").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        fail(path, QStringLiteral("nu are forma asteptata"));
    const QJsonObject root = document.object();
    checkFields(path, root.value(QStringLiteral("fields")));
    const QJsonValue rows = root.value(QStringLiteral("rows"));
    if (!rows.isArray())
        fail(path, QStringLiteral("lipsesc randurile"));
    // Rows are collected locally and replace m_rows only after every row has parsed, so a bad row
    // leaves the table empty and closed.
    std::vector<Row> loaded;
    for (const QJsonValue& r : rows.toArray()) {
        if (!r.isObject())
            fail(path, QStringLiteral("un rand nu este un obiect JSON"));
        loaded.push_back({fieldValue(path, r.toObject(), companyField),
                          fieldValue(path, r.toObject(), usernameField)});
    }
    m_rows = std::move(loaded);
    m_open = true;
}

void RememberedLogin::save(const QString& path) const {
    QJsonArray fields;
    // The definitions are written even for a closed or empty table, so the file passes checkFields
    // when it is loaded back.
    for (const QString& name : {companyField, usernameField})
        fields.append(QJsonObject{{QStringLiteral("name"), name},
                                  {QStringLiteral("type"), QStringLiteral("text")},
                                  {QStringLiteral("size"), fieldSize}});
    QJsonArray rows;
    if (m_open) {
        for (const Row& row : m_rows)
            rows.append(QJsonObject{{companyField, row.company}, {usernameField, row.username}});
    }
    const QByteArray content = QJsonDocument(QJsonObject{{QStringLiteral("fields"), fields},
                                                         {QStringLiteral("rows"), rows}})
                                   .toJson(QJsonDocument::Indented);

    const auto failSave = [&](const QString& why) {
        throw core::AppError(QStringLiteral("Fisierul %1 nu poate fi scris: %2")
                                 .arg(QDir::toNativeSeparators(path), why));
    };
    // Only a regular file of the user's own is replaced, and never through a symbolic link: a link
    // planted there would have the save replace (or create) whatever it points at, and a FIFO
    // would block it.
    const QFileInfo existing(path);
    // isSymLink looks at the link itself, so a link is refused even when its target is a regular
    // file of the user's.
    if (existing.isSymLink())
        failSave(QStringLiteral("este o legatura simbolica; nu se scrie prin ea"));
    if (existing.exists() && !existing.isFile())
        failSave(QStringLiteral("nu este un fisier"));
    if (existing.exists() && !isOwnedByCurrentUser(existing))
        failSave(QStringLiteral("este al altui utilizator"));
    // Creates any missing parent folders; if this fails, QSaveFile::open below fails with its own
    // reason.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside the old file and renamed over it: a crash or a full disk never leaves a
    // half-written file behind. Unbuffered, so that a write the disk refuses fails here: a
    // buffered one could fail unseen at the commit and leave an empty file in the old one's place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failSave(file.errorString());
    // Limits the file to its owner's read and write before any data goes in.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(content) != content.size())
        failSave(file.errorString());
    // commit renames the temporary file over the target; if it fails, the old file is left as it
    // was.
    if (!file.commit())
        failSave(file.errorString());
}

} // namespace login
