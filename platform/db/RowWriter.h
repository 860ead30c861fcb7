#pragma once

#include "db/FieldDef.h"
#include "db/ResultSet.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace db {

class PgConnection;

// Writes rows of one table back. A row is the one whose key fields and every other writable field
// still hold what was read (compared as text, as the server writes them), one of them when
// several hold the same: a table whose key does not tell rows apart (a log of receipts, say)
// still has each write reach the row the user sees, once. Each write is one transaction; one
// that finds no such row (changed or deleted since it was read) changes nothing and fails with a
// message naming the key. Read-only fields are never written. Values travel as parameters; table
// and column names are quoted identifiers.
class RowWriter {
public:
    RowWriter(PgConnection& connection, QString table, const std::vector<FieldDef>& fields,
              QStringList keyFields);

    // `key` holds the key fields' values and `asRead` the writable fields' values (in the order
    // of writableFields()), as read (PostgreSQL text form, nullopt for NULL); `changes` maps field
    // names to new values. Each returns the row as the table now holds it, for the writable
    // fields, in the order of writableFields().
    ResultSet::Row update(const ResultSet::Row& key, const ResultSet::Row& asRead,
                          const QVariantMap& changes);
    ResultSet::Row insert(const QVariantMap& values);
    void remove(const ResultSet::Row& key, const ResultSet::Row& asRead);

    // The writable fields, in declaration order: what update() and insert() return.
    const std::vector<FieldDef>& writableFields() const { return m_writable; }

private:
    struct Statement;

    const FieldDef& writableField(const QString& name) const;
    void appendRowCondition(Statement& statement, const ResultSet::Row& key,
                            const ResultSet::Row& asRead) const;
    QString describeKey(const ResultSet::Row& key) const;
    QString returningList() const;
    ResultSet runOneRow(const Statement& statement, const QString& action,
                        const ResultSet::Row& key);
    ResultSet::Row project(const ResultSet& result) const;

    PgConnection& m_connection;
    QString m_table;
    std::vector<FieldDef> m_fields;
    std::vector<FieldDef> m_writable;
    QStringList m_keyFields;
};

// A SQL identifier in double quotes, inner quotes doubled.
QString quoteIdentifier(const QString& name);

} // namespace db
