/*
 * Builds one parameterized UPDATE, INSERT or DELETE per call and runs it in its own transaction
 * through runOneRow(). A Statement gathers the SQL text together with its parameters. UPDATE and
 * DELETE reach their row through appendRowCondition(), which picks one ctid matching the row as
 * read. UPDATE and INSERT return the writable fields with RETURNING, which project() reduces to
 * writableFields() order.
 */
#include "RowWriter.h"

#include "db/DbError.h"
#include "db/PgConnection.h"

namespace db {

// Doubling the inner quotes keeps a name such as a"b as one identifier: "a""b".
QString quoteIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

struct RowWriter::Statement {
    QString sql;
    std::vector<ParamValue> values;

    // Each bind adds one value and returns its placeholder, $1 for the first and $2 for the
    // second. Values must therefore be bound in the order their text is appended.
    QString bind(const ParamValue& value) {
        values.push_back(value);
        return QLatin1Char('$') + QString::number(values.size());
    }
};

RowWriter::RowWriter(PgConnection& connection, QString table, const std::vector<FieldDef>& fields,
                     QStringList keyFields)
    : m_connection(connection)
    , m_table(std::move(table))
    , m_fields(fields)
    , m_keyFields(std::move(keyFields)) {
    // Both checks run first, so a query without a table or key fields fails before any SQL is
    // built.
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("The query has no table to write its rows to."));
    if (m_keyFields.isEmpty())
        throw DbError(QStringLiteral("The query has no key fields to find its rows in table %1.")
                          .arg(m_table));
    // m_writable keeps declaration order, which is the order of asRead and of what update() and
    // insert() return.
    for (const FieldDef& f : m_fields) {
        if (!f.readOnly)
            m_writable.push_back(f);
    }
    // Each key field must name a field that is not read-only, and the lookup throws otherwise.
    // Later lookups of the same keys therefore succeed.
    for (const QString& key : m_keyFields)
        writableField(key);
}

// Matches case-insensitively and takes the first match; the declared spelling is the one used in
// SQL.
const FieldDef& RowWriter::writableField(const QString& name) const {
    for (const FieldDef& f : m_fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (f.readOnly)
                throw DbError(QStringLiteral("Field '%1' is read-only.").arg(f.name));
            return f;
        }
    }
    throw DbError(QStringLiteral("Field '%1' not found.").arg(name));
}

void RowWriter::appendRowCondition(Statement& statement, const ResultSet::Row& key,
                                   const ResultSet::Row& asRead) const {
    QStringList conditions;
    // Key values are bound through the field's kind, while the other fields below are compared as
    // text.
    for (qsizetype i = 0; i < m_keyFields.size(); ++i) {
        const FieldDef& f = writableField(m_keyFields[i]);
        const auto& raw = key.at(static_cast<std::size_t>(i));
        // "= NULL" matches nothing; a NULL key is looked for as such.
        if (raw)
            conditions << quoteIdentifier(f.name) + QStringLiteral(" = ") +
                              statement.bind(ParamValue::fromVariant(f.kind, *raw, f.name));
        else
            conditions << quoteIdentifier(f.name) + QStringLiteral(" IS NULL");
    }
    // The other fields as read, compared in the server's own text of them: a timestamp's
    // microseconds and a double's digits are matched exactly.
    for (std::size_t i = 0; i < m_writable.size() && i < asRead.size(); ++i) {
        const QString column = quoteIdentifier(m_writable[i].name);
        if (asRead[i])
            conditions << column + QStringLiteral("::text = ") +
                              statement.bind(ParamValue::longText(*asRead[i]));
        else
            conditions << column + QStringLiteral(" IS NULL");
    }
    // LIMIT 1 in the ctid subselect picks a single physical row even when several match. Of two
    // identical log lines only one is changed, and the outer statement affects at most one row.
    statement.sql += QStringLiteral(" WHERE ctid = (SELECT ctid FROM ") + quoteIdentifier(m_table) +
                     QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")) +
                     QStringLiteral(" LIMIT 1)");
}

QString RowWriter::describeKey(const ResultSet::Row& key) const {
    // A key of another length, such as the empty one insert() passes, is described by a fixed
    // text.
    if (key.size() != static_cast<std::size_t>(m_keyFields.size()))
        return QStringLiteral("noul rand");
    QStringList parts;
    for (qsizetype i = 0; i < m_keyFields.size(); ++i) {
        const auto& raw = key.at(static_cast<std::size_t>(i));
        // Values appear in double quotes and NULL bare, as in id = "7", code = NULL.
        parts << m_keyFields[i] + QStringLiteral(" = ") +
                     (raw ? QLatin1Char('"') + *raw + QLatin1Char('"') : QStringLiteral("NULL"));
    }
    return parts.join(QStringLiteral(", "));
}

QString RowWriter::returningList() const {
    QStringList names;
    for (const FieldDef& f : m_writable)
        names << quoteIdentifier(f.name);
    return names.join(QStringLiteral(", "));
}

ResultSet RowWriter::runOneRow(const Statement& statement, const QString& action,
                               const ResultSet::Row& key) {
    PgConnection::Hold hold(m_connection);
    // BEGIN comes before the statement so that a wrong row count can still be undone.
    m_connection.exec(QStringLiteral("BEGIN"), {});
    ResultSet result;
    try {
        result = m_connection.exec(statement.sql, statement.values);
    } catch (const DbError&) {
        // ROLLBACK is tried only on a live connection, so the statement's own error is what gets
        // rethrown.
        if (m_connection.isConnected()) {
            try {
                m_connection.exec(QStringLiteral("ROLLBACK"), {});
            } catch (const DbError&) {
                // The first error is the one worth showing.
            }
        }
        throw;
    }
    // The condition admits at most one row, so anything other than 1 means no row matched; the
    // change is rolled back and reported with the key.
    if (result.affectedRows != 1) {
        m_connection.exec(QStringLiteral("ROLLBACK"), {});
        throw DbError(QStringLiteral("%1 nu s-a facut: randul cu %2 nu mai este in tabela %3 asa "
                                     "cum a fost citit (a fost schimbat sau sters intre timp). "
                                     "Nimic nu a fost schimbat")
                          .arg(action, describeKey(key), m_table));
    }
    m_connection.exec(QStringLiteral("COMMIT"), {});
    return result;
}

ResultSet::Row RowWriter::project(const ResultSet& result) const {
    ResultSet::Row row;
    row.reserve(m_writable.size());
    // One affected row means RETURNING gave exactly one row. A writable field missing from its
    // columns comes back as NULL.
    const ResultSet::Row& returned = result.rows.front();
    for (const FieldDef& f : m_writable) {
        const int c = result.columnIndex(f.name);
        row.push_back(c >= 0 ? returned[static_cast<std::size_t>(c)] : std::nullopt);
    }
    return row;
}

ResultSet::Row RowWriter::update(const ResultSet::Row& key, const ResultSet::Row& asRead,
                                 const QVariantMap& changes) {
    Statement statement;
    QStringList assignments;
    // Each changed name must be a writable field; a read-only or unknown one throws before
    // anything is sent.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const FieldDef& f = writableField(it.key());
        assignments << quoteIdentifier(f.name) + QStringLiteral(" = ") +
                           statement.bind(ParamValue::fromVariant(f.kind, it.value(), f.name));
    }
    if (assignments.isEmpty())
        throw DbError(QStringLiteral("Update of table %1: no field to change.").arg(m_table));
    statement.sql = QStringLiteral("UPDATE ") + quoteIdentifier(m_table) + QStringLiteral(" SET ") +
                    assignments.join(QStringLiteral(", "));
    appendRowCondition(statement, key, asRead);
    statement.sql += QStringLiteral(" RETURNING ") + returningList();
    return project(runOneRow(statement, QStringLiteral("Modificarea"), key));
}

ResultSet::Row RowWriter::insert(const QVariantMap& values) {
    Statement statement;
    QStringList columns;
    QStringList placeholders;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const FieldDef& f = writableField(it.key());
        columns << quoteIdentifier(f.name);
        placeholders << statement.bind(ParamValue::fromVariant(f.kind, it.value(), f.name));
    }
    statement.sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(m_table);
    // With no values given, the server fills every column with its defaults.
    if (columns.isEmpty())
        statement.sql += QStringLiteral(" DEFAULT VALUES");
    else
        statement.sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                         QStringLiteral(") VALUES (") + placeholders.join(QStringLiteral(", ")) +
                         QLatin1Char(')');
    statement.sql += QStringLiteral(" RETURNING ") + returningList();
    return project(runOneRow(statement, QStringLiteral("Adaugarea"), {}));
}

void RowWriter::remove(const ResultSet::Row& key, const ResultSet::Row& asRead) {
    Statement statement;
    statement.sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(m_table);
    appendRowCondition(statement, key, asRead);
    // DELETE has no RETURNING, so only the row count checked in runOneRow() matters.
    runOneRow(statement, QStringLiteral("Stergerea"), key);
}

} // namespace db
