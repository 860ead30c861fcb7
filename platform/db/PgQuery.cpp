/*
 * Keeps a query's result in memory, read through m_command and laid out by the declared fields or,
 * with none declared, by the result's own columns. open() reads once, and refresh() reads again
 * and tries to stay on the same row by its key fields. Both go through load(), which sets the
 * fields, the rows and the current row together. Each write builds a RowWriter on m_updateTable
 * and m_keyFields, and after the server accepts it the local row is patched from what the server
 * returned, so key fields and the update table must be set before any write.
 */
#include "db/PgQuery.h"

#include "RowWriter.h"
#include "db/DbError.h"
#include "db/PgConnection.h"

namespace db {

PgQuery::PgQuery(PgConnection& connection, QString name)
    : m_name(std::move(name))
    , m_command(connection) {}

// m_declared is kept apart so that every load() starts again from the declared fields; until the
// first load m_fields serves as well.
void PgQuery::setFields(std::vector<FieldDef> fields) {
    m_declared = std::move(fields);
    m_fields = m_declared;
}

// Returns the first field whose name matches regardless of case, or -1, searching linearly.
int PgQuery::fieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Splits on ';' and trims, so "id; ;code" gives id and code, and the blank middle part is dropped.
void PgQuery::setKeyFields(const QString& list) {
    m_keyFields.clear();
    for (const QString& part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            m_keyFields << name;
    }
}

// Nothing is assigned to members until every declared field has been found in the result with an
// accepted type, so a throw leaves the query as it was.
void PgQuery::load(ResultSet result) {
    std::vector<FieldDef> fields = m_declared;
    std::vector<int> columnOf;
    // With no declared fields, the result's columns are taken as they come: column i feeds field
    // i, with a kind derived from the column's type.
    if (fields.empty()) {
        for (const ResultColumn& column : result.columns) {
            fields.push_back({column.name, fieldKindOfType(column.typeOid), 0, false});
            columnOf.push_back(static_cast<int>(columnOf.size()));
        }
    } else {
        // columnOf[i] is the result column that feeds field i.
        for (const FieldDef& f : fields) {
            const int c = result.columnIndex(f.name);
            if (c < 0)
                throw DbError(QStringLiteral("Field '%1' not found").arg(f.name));
            const unsigned type = result.columns[static_cast<std::size_t>(c)].typeOid;
            if (!fieldKindAccepts(f.kind, type))
                throw DbError(
                    QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                        .arg(f.name, fieldKindName(f.kind), describeTypeOid(type)));
            columnOf.push_back(c);
        }
    }

    // Usually the fields are the result's columns in their order: the rows are taken as they are.
    bool asReturned = columnOf.size() == result.columns.size();
    // Declared a, b, c over columns a, b, c give columnOf {0, 1, 2}, so the rows are moved whole.
    for (std::size_t i = 0; asReturned && i < columnOf.size(); ++i)
        asReturned = columnOf[i] == static_cast<int>(i);
    std::vector<ResultSet::Row> rows;
    if (asReturned) {
        rows = std::move(result.rows);
    } else {
        // Declared b, a over columns a, b, c give columnOf {1, 0}, so each row becomes [source[1],
        // source[0]] and column c is dropped.
        rows.reserve(result.rows.size());
        for (ResultSet::Row& source : result.rows) {
            ResultSet::Row row(fields.size());
            for (std::size_t i = 0; i < fields.size(); ++i)
                row[i] = std::move(source[static_cast<std::size_t>(columnOf[i])]);
            rows.push_back(std::move(row));
        }
    }
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_open = true;
    // The first row becomes current, or -1 when there are none.
    m_current = m_rows.empty() ? -1 : 0;
}

void PgQuery::open() {
    // An open query keeps its rows and reads nothing; refresh() is the way to read again.
    if (m_open)
        return;
    load(m_command.read());
}

// Closing drops the rows but keeps the fields of the last load.
void PgQuery::close() {
    m_open = false;
    m_rows.clear();
    m_current = -1;
}

// Returns the row's values for m_keyFields, in that order. A key field absent from the fields
// throws, and row itself is not checked here.
ResultSet::Row PgQuery::keyOf(int row) const {
    ResultSet::Row key;
    for (const QString& name : m_keyFields) {
        const int f = fieldIndex(name);
        if (f < 0)
            throw DbError(QStringLiteral("Key field '%1' not found").arg(name));
        key.push_back(m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(f)]);
    }
    return key;
}

// Returns this row's values for the writer's writable fields, in the writer's order, which is the
// shape RowWriter expects as asRead.
ResultSet::Row PgQuery::asRead(const RowWriter& writer, int row) const {
    ResultSet::Row values;
    for (const FieldDef& f : writer.writableFields())
        values.push_back(
            m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(fieldIndex(f.name))]);
    return values;
}

// Does a linear search and returns the first row whose key equals key, or -1.
int PgQuery::findRow(const ResultSet::Row& key) const {
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        if (keyOf(static_cast<int>(r)) == key)
            return static_cast<int>(r);
    }
    return -1;
}

void PgQuery::refresh() {
    // Relocation needs an open query, a current row and key fields. Without them, or when the key
    // is no longer found, the current row stays where load() put it: the first.
    const bool relocate = m_open && m_current >= 0 && !m_keyFields.isEmpty();
    const ResultSet::Row key = relocate ? keyOf(m_current) : ResultSet::Row{};
    // load() checks the new result against the fields before it replaces anything, so a failure
    // here leaves the rows as they were.
    load(m_command.read());
    if (relocate) {
        const int found = findRow(key);
        if (found >= 0)
            m_current = found;
    }
}

// Messages count rows from 1, so row 4 of a 3-row query is reported as "no row 5 (it holds 3)".
void PgQuery::checkRow(int row) const {
    if (!m_open)
        throw DbError(QStringLiteral("Query %1 is not open.").arg(m_name));
    if (row < 0 || row >= recordCount())
        throw DbError(QStringLiteral("Query %1 has no row %2 (it holds %3).")
                          .arg(m_name)
                          .arg(row + 1)
                          .arg(recordCount()));
}

void PgQuery::setCurrentRow(int row) {
    checkRow(row);
    m_current = row;
}

// The field is looked up before the row is checked, so an unknown field is reported even on a
// closed query.
FieldValue PgQuery::value(int row, const QString& field) const {
    const int f = fieldIndex(field);
    if (f < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(field));
    checkRow(row);
    return FieldValue(m_fields[static_cast<std::size_t>(f)],
                      m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(f)]);
}

void PgQuery::updateRow(int row, const QVariantMap& changes) {
    checkRow(row);
    // Only the writable fields are sent as read and taken back from RETURNING; the read-only
    // fields in the local row keep their old values.
    RowWriter writer(m_command.connection(), m_updateTable, m_fields, m_keyFields);
    const ResultSet::Row written = writer.update(keyOf(row), asRead(writer, row), changes);
    ResultSet::Row& local = m_rows[static_cast<std::size_t>(row)];
    for (std::size_t i = 0; i < writer.writableFields().size(); ++i)
        local[static_cast<std::size_t>(fieldIndex(writer.writableFields()[i].name))] = written[i];
}

int PgQuery::appendRow(const QVariantMap& values) {
    if (!m_open)
        throw DbError(QStringLiteral("Query %1 is not open.").arg(m_name));
    RowWriter writer(m_command.connection(), m_updateTable, m_fields, m_keyFields);
    const ResultSet::Row written = writer.insert(values);
    // Read-only fields start as NULL in the local copy, since the server returns only the writable
    // ones; a refresh() fills them in.
    ResultSet::Row local(m_fields.size());
    for (std::size_t i = 0; i < writer.writableFields().size(); ++i)
        local[static_cast<std::size_t>(fieldIndex(writer.writableFields()[i].name))] = written[i];
    m_rows.push_back(std::move(local));
    // The new row goes last and becomes current, and its index is returned.
    m_current = recordCount() - 1;
    return m_current;
}

void PgQuery::deleteRow(int row) {
    checkRow(row);
    RowWriter writer(m_command.connection(), m_updateTable, m_fields, m_keyFields);
    writer.remove(keyOf(row), asRead(writer, row));
    // The local row is removed only after the server delete succeeded; a throw above leaves it in
    // place.
    m_rows.erase(m_rows.begin() + row);
    // Deleting the last row while it is current moves to the new last row, or to -1 once none are
    // left.
    if (m_current >= recordCount())
        m_current = recordCount() - 1;
}

} // namespace db
