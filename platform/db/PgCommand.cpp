/*
 * Holds one SQL text with named parameters and their values, and runs it on a connection it points
 * to, which must outlive the command. setSql parses the text into an SqlStatement, whose
 * positional form is what goes to the server. The values keep one slot per entry of
 * parameterNames, unset until setParam fills them. Running the command needs every slot set.
 */
#include "db/PgCommand.h"

#include "db/DbError.h"
#include "db/PgConnection.h"

namespace db {

PgCommand::PgCommand(PgConnection& connection)
    : m_connection(&connection) {}

// Values follow their names to the new text: a parameter still named in it keeps its value, and
// any new one starts unset.
void PgCommand::setSql(const QString& sql) {
    SqlStatement statement(sql);
    std::vector<std::optional<ParamValue>> values(
        static_cast<std::size_t>(statement.parameterNames().size()));
    for (qsizetype i = 0; i < statement.parameterNames().size(); ++i) {
        const int old = m_statement.indexOf(statement.parameterNames()[i]);
        if (old >= 0)
            values[static_cast<std::size_t>(i)] = m_values[static_cast<std::size_t>(old)];
    }
    m_sql = sql;
    m_statement = std::move(statement);
    m_values = std::move(values);
}

int PgCommand::indexOrThrow(const QString& name) const {
    const int index = m_statement.indexOf(name);
    // An unknown name throws instead of being ignored, so a misspelt parameter is caught at once.
    if (index < 0)
        throw DbError(QStringLiteral("Parameter '%1' not found.").arg(name));
    return index;
}

void PgCommand::setParam(const QString& name, const ParamValue& value) {
    m_values[static_cast<std::size_t>(indexOrThrow(name))] = value;
}

std::optional<ParamValue> PgCommand::param(const QString& name) const {
    return m_values[static_cast<std::size_t>(indexOrThrow(name))];
}

ResultSet PgCommand::execute() const {
    return m_connection->exec(m_statement.positionalSql(), boundValues());
}

// Goes through PgConnection::read, which retries once when an idle kept session turns out lost;
// execute never retries.
ResultSet PgCommand::read() const {
    return m_connection->read(m_statement.positionalSql(), boundValues());
}

std::vector<ParamValue> PgCommand::boundValues() const {
    std::vector<ParamValue> values;
    values.reserve(m_values.size());
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        // An unset slot throws before anything is sent, naming the parameter.
        if (!m_values[i])
            throw DbError(QStringLiteral("No value for parameter '%1'.")
                              .arg(m_statement.parameterNames()[static_cast<qsizetype>(i)]));
        values.push_back(*m_values[i]);
    }
    return values;
}

} // namespace db
