#include "db/PgConnection.h"

#include "SocketWait.h"
#include "db/DbError.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace db {

namespace {

using ConnHandle = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using ResultHandle = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A word of libpq's options string: its spaces and backslashes escaped with a backslash.
QByteArray optionWord(const QString& text) {
    QByteArray word;
    for (const char c : text.toUtf8()) {
        if (c == ' ' || c == '\\')
            word += '\\';
        word += c;
    }
    return word;
}

// libpq's own failure text (connection failures) made one line a person reads: without the
// server's severity tags ("FATAL:  ") and the CONTEXT lines that name the server's functions,
// which tell a person nothing the message does not, its lines joined as sentences, no tabs, and
// no line twice (libpq repeats a lost connection's sentence when several calls noticed it).
QString oneLine(const QString& text) {
    static const QRegularExpression severity(QStringLiteral("\\b(?:FATAL|PANIC|ERROR):  "));
    static const QStringList contextLines = {
        QStringLiteral("PL/pgSQL "),      QStringLiteral("SQL statement"),
        QStringLiteral("SQL expression"), QStringLiteral("SQL function"),
        QStringLiteral("JSON data"),      QStringLiteral("parallel worker")};
    QStringList kept;
    bool inContext = false;
    for (QString line : QString(text).remove(severity).split(QLatin1Char('\n'))) {
        line = line.replace(QLatin1Char('\t'), QLatin1Char(' ')).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QStringLiteral("CONTEXT:")) ||
            line.startsWith(QStringLiteral("LOCATION:"))) {
            inContext = true;
            continue;
        }
        if (inContext && std::any_of(contextLines.begin(), contextLines.end(),
                                     [&](const QString& p) { return line.startsWith(p); }))
            continue;
        inContext = false;
        const QChar last = line.back();
        if (last != QLatin1Char('.') && last != QLatin1Char('?') && last != QLatin1Char('!') &&
            last != QLatin1Char(':'))
            line += QLatin1Char('.');
        if (!kept.contains(line))
            kept << line;
    }
    QString message = kept.join(QLatin1Char(' '));
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1); // the message box adds its own full stop
    return message;
}

QString libpqMessage(const PGconn* conn) {
    return oneLine(QString::fromUtf8(PQerrorMessage(conn)));
}

void ignoreNotice(void*, const char*) {}

// A parameter's text as UTF-8. Qt would write a lone surrogate (half of a pair, which no
// character is) as "?"; the server gets the replacement character instead, as the workbook
// reader gives it, so that no character silently becomes another one.
QByteArray parameterText(const QString& text) {
    QString repaired;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSurrogate())
            continue;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (repaired.isNull())
            repaired = text;
        repaired[i] = QChar::ReplacementCharacter;
    }
    return (repaired.isNull() ? text : repaired).toUtf8();
}

} // namespace

struct PgConnection::Session {
    ConnHandle conn{nullptr, &PQfinish};
};

PgConnection::PgConnection(QString name, ConnectionMode mode, ConnectionSettings settings)
    : m_name(std::move(name))
    , m_mode(mode)
    , m_settings(std::move(settings)) {}

PgConnection::~PgConnection() = default;

void PgConnection::setSettings(const ConnectionSettings& settings) {
    if (settings == m_settings)
        return;
    m_settings = settings;
    disconnect();
}

bool PgConnection::isConnected() const {
    return m_session != nullptr;
}

void PgConnection::disconnect() {
    m_session.reset();
}

void PgConnection::connect() {
    const QByteArray host = m_settings.host.toUtf8();
    const QByteArray port = QByteArray::number(m_settings.effectivePort());
    const QByteArray database = m_settings.database.toUtf8();
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    const QByteArray sslmode = sslModeName(m_settings.sslMode).toUtf8();
    const QByteArray timeout = QByteArray::number(m_settings.connectTimeoutSeconds);
    const QByteArray application = m_settings.applicationName.toUtf8();

    std::vector<const char*> keys;
    std::vector<const char*> values;
    const auto add = [&](const char* key, const QByteArray& value) {
        keys.push_back(key);
        values.push_back(value.constData());
    };
    if (!host.isEmpty())
        add("host", host);
    add("port", port);
    add("dbname", database);
    add("user", user);
    if (!password.isEmpty())
        add("password", password);
    add("sslmode", sslmode);
    const QByteArray rootCert = QFile::encodeName(m_settings.sslRootCert);
    if (!rootCert.isEmpty())
        add("sslrootcert", rootCert);
    const QByteArray channelBinding = m_settings.channelBinding.toUtf8();
    if (!channelBinding.isEmpty())
        add("channel_binding", channelBinding);
    add("connect_timeout", timeout);
    add("client_encoding", QByteArrayLiteral("UTF8"));
    if (!application.isEmpty())
        add("application_name", application);
    // Values are read back in ISO form whatever the server's default. A statement waiting on
    // another session's lock gives up after the set time rather than freezing the window.
    QByteArray options = QByteArrayLiteral("-c DateStyle=ISO,YMD -c lock_timeout=") +
                         QByteArray::number(qint64{m_settings.lockTimeoutSeconds} * 1000);
    // A session this client gave up on inside a transaction (its call timed out on a path that
    // went silent) is ended by the server before the client's own time-out would run out again,
    // rather than holding its locks until the network notices.
    options +=
        " -c idle_in_transaction_session_timeout=" +
        QByteArray::number(std::max<qint64>(500, qint64{m_settings.callTimeoutSeconds} * 500));
    for (const auto& [name, value] : m_settings.sessionOptions)
        options += " -c " + optionWord(name) + '=' + optionWord(value);
    add("options", options);
    // A server or network that dies without a word is noticed: probes after 30 s of silence, and
    // unacknowledged data given up after a minute.
    add("keepalives", QByteArrayLiteral("1"));
    add("keepalives_idle", QByteArrayLiteral("30"));
    add("keepalives_interval", QByteArrayLiteral("10"));
    add("keepalives_count", QByteArrayLiteral("3"));
    add("tcp_user_timeout", QByteArrayLiteral("60000"));
    keys.push_back(nullptr);
    values.push_back(nullptr);

    // expand_dbname = 0: a database name taken from the directory is only ever a name.
    ConnHandle conn(PQconnectdbParams(keys.data(), values.data(), 0), &PQfinish);
    if (!conn)
        throw DbError(QStringLiteral("Out of memory while connecting to the database."),
                      QStringLiteral("08001"));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw DbError(libpqMessage(conn.get()), QStringLiteral("08001"));
    PQsetNoticeProcessor(conn.get(), &ignoreNotice, nullptr);
    // Sent without blocking, so that a server that stops reading cannot hold the call for ever.
    PQsetnonblocking(conn.get(), 1);
    m_session = std::make_unique<Session>();
    m_session->conn = std::move(conn);
}

void PgConnection::releaseIfIdle() {
    if (m_mode == ConnectionMode::PerRequest && m_holds == 0)
        disconnect();
}

bool PgConnection::send(const QString& positionalSql, const std::vector<ParamValue>& values) {
    if (!m_session)
        connect();

    std::vector<QByteArray> texts(values.size());
    std::vector<const char*> pointers(values.size(), nullptr);
    std::vector<Oid> types(values.size(), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        types[i] = fieldKindTypeOid(values[i].kind());
        if (const std::optional<QByteArray> utf8 = values[i].utf8()) {
            texts[i] = *utf8; // shared, not copied; the bytes end in a NUL
            pointers[i] = texts[i].constData();
        } else if (const auto text = values[i].toPgText()) {
            texts[i] = parameterText(*text);
            pointers[i] = texts[i].constData();
        }
    }

    const QByteArray sql = positionalSql.toUtf8();
    return PQsendQueryParams(m_session->conn.get(), sql.constData(),
                             static_cast<int>(values.size()), types.data(), pointers.data(),
                             nullptr, nullptr, 0) != 0;
}

ResultSet PgConnection::exec(const QString& positionalSql, const std::vector<ParamValue>& values) {
    if (!send(positionalSql, values))
        return collect(nullptr);
    return collect(awaitResult(nullptr));
}

void PgConnection::execEach(const QString& positionalSql, const std::vector<ParamValue>& values,
                            const RowSink& sink) {
    if (!send(positionalSql, values)) {
        collect(nullptr);
        return;
    }
    PQsetSingleRowMode(m_session->conn.get());
    collect(awaitResult(&sink));
}

// Sends what is queued and waits for the statement's result, never longer than the call time-out
// without progress, so that a silent server or relay cannot hold the window for ever. Returns the
// last result (an error's, if any), or throws once the time is up, dropping the session. With a
// sink, each row of a statement sent in single-row mode goes to it as it arrives and is let go.
void* PgConnection::awaitResult(const RowSink* sink) {
    PGconn* conn = m_session->conn.get();
    const int timeoutMs = m_settings.callTimeoutSeconds * 1000;
    const auto waitFor = [&](bool writing) {
        if (!waitForSocket(PQsocket(conn), writing, timeoutMs)) {
            // The server's side ends with the connection: a transaction not committed is rolled
            // back.
            disconnect();
            throw DbError::timedOut(m_settings.callTimeoutSeconds);
        }
    };
    for (;;) {
        const int flushed = PQflush(conn);
        if (flushed == 0)
            break;
        if (flushed < 0)
            return nullptr;
        waitFor(true);
        if (!PQconsumeInput(conn))
            return nullptr;
    }
    PGresult* last = nullptr;
    for (;;) {
        while (PQisBusy(conn)) {
            waitFor(false);
            if (!PQconsumeInput(conn)) {
                PQclear(last);
                return nullptr;
            }
        }
        PGresult* next = PQgetResult(conn);
        if (!next)
            return last;
        if (sink && PQresultStatus(next) == PGRES_SINGLE_TUPLE) {
            ResultSet::Row row(static_cast<std::size_t>(PQnfields(next)));
            for (int c = 0; c < PQnfields(next); ++c) {
                if (!PQgetisnull(next, 0, c))
                    row[static_cast<std::size_t>(c)] =
                        QString::fromUtf8(PQgetvalue(next, 0, c), PQgetlength(next, 0, c));
            }
            PQclear(next);
            try {
                (*sink)(row);
            } catch (...) {
                // The rest of the result is still on its way: the session cannot go on.
                PQclear(last);
                disconnect();
                throw;
            }
            continue;
        }
        // An error's result is kept over a later one; the rest are replaced.
        if (last && PQresultStatus(last) == PGRES_FATAL_ERROR) {
            PQclear(next);
        } else {
            PQclear(last);
            last = next;
        }
    }
}

ResultSet PgConnection::read(const QString& positionalSql, const std::vector<ParamValue>& values) {
    // Only a session kept from before, outside any transaction, may have gone stale unseen.
    const bool kept = m_session && m_holds == 0;
    try {
        return exec(positionalSql, values);
    } catch (const DbError& e) {
        if (!kept || !e.isConnectionFailure() || m_session)
            throw;
    }
    return exec(positionalSql, values);
}

ResultSet PgConnection::execScript(const QString& sql) {
    if (!m_session)
        connect();
    // Under the call time-out too, as every statement.
    if (!PQsendQuery(m_session->conn.get(), sql.toUtf8().constData()))
        return collect(nullptr);
    return collect(awaitResult(nullptr));
}

ResultSet PgConnection::collect(void* rawResult) {
    ResultHandle result(static_cast<PGresult*>(rawResult), &PQclear);
    PGconn* conn = m_session->conn.get();
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        QString message;
        QString sqlState;
        if (result) {
            message = QString::fromUtf8(PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY));
            sqlState = QString::fromUtf8(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE));
        }
        const bool lost = PQstatus(conn) != CONNECTION_OK;
        if (message.isEmpty())
            message = libpqMessage(conn);
        else if (sqlState.isEmpty() || lost)
            message = oneLine(message); // libpq's own text, not the server's
        message = message.trimmed();
        if (sqlState == QLatin1String("55P03")) // lock_not_available: the lock time-out ran out
            message = QStringLiteral("Datele sunt folosite acum de alta sesiune; instructiunea a "
                                     "fost oprita dupa timpul de asteptare");
        if (lost)
            disconnect();
        else
            releaseIfIdle();
        throw DbError(message, sqlState, lost);
    }

    ResultSet set;
    const int columnCount = PQnfields(result.get());
    const int rowCount = PQntuples(result.get());
    set.columns.reserve(static_cast<std::size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c)
        set.columns.push_back(
            {QString::fromUtf8(PQfname(result.get(), c)), PQftype(result.get(), c)});
    set.rows.reserve(static_cast<std::size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        ResultSet::Row row(static_cast<std::size_t>(columnCount));
        for (int c = 0; c < columnCount; ++c) {
            if (!PQgetisnull(result.get(), r, c))
                row[static_cast<std::size_t>(c)] = QString::fromUtf8(
                    PQgetvalue(result.get(), r, c), PQgetlength(result.get(), r, c));
        }
        set.rows.push_back(std::move(row));
    }
    set.affectedRows = QByteArray(PQcmdTuples(result.get())).toLong();
    result.reset();
    releaseIfIdle();
    return set;
}

PgConnection::Hold::Hold(PgConnection& connection)
    : m_connection(connection) {
    ++m_connection.m_holds;
}

PgConnection::Hold::~Hold() {
    --m_connection.m_holds;
    m_connection.releaseIfIdle();
}

} // namespace db
