/*
 * Table model over a db::PgQuery that shows a chosen list of its fields. Edits are kept in
 * m_pending (row, then field name, then value) and shown over the query's values until they are
 * written. An edit to an existing row is written at once through postRow. A new row sits one past
 * the query's records while m_inserting is set, and is kept until post() appends it. cancel drops
 * pending edits and the new row. A tint column and per-column locks, with a callback giving each
 * row's reason, decide a row's background and which of its cells can be edited.
 */
#include "ui/DataSetModel.h"

#include "CellText.h"
#include "core/AppError.h"
#include "db/DbError.h"
#include "ui/BusyCursor.h"

namespace ui {

// Throws when a column names a field the query lacks, so m_fieldOfColumn holds one index per
// column, in column order, which data and flags then use without checking.
DataSetModel::DataSetModel(db::PgQuery& query, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_query(query)
    , m_columns(std::move(columns)) {
    for (const GridColumn& c : m_columns) {
        const int field = m_query.fieldIndex(c.field);
        if (field < 0)
            throw core::AppError(QStringLiteral("Field '%1' not found").arg(c.field));
        m_fieldOfColumn.push_back(field);
    }
}

// A linear, case-insensitive search in which the first match wins. The -1 for no match switches
// the tint off and locks nothing.
int DataSetModel::columnOf(const QString& field) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_query.isOpen())
        return 0;
    // The row being inserted is counted one past the query's records.
    return m_query.recordCount() + (m_inserting ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// A pending edit wins, then an empty value for the new row, then the query's own value.
QVariant DataSetModel::storedValue(int row, int column) const {
    const auto pending = m_pending.find(row);
    const QString& field = m_columns[static_cast<std::size_t>(column)].field;
    if (pending != m_pending.end() && pending->second.contains(field))
        return pending->second.value(field);
    if (isNewRow(row))
        return {};
    try {
        return m_query.value(row, field).toVariant();
    } catch (const db::DbError&) {
        // A value that does not read as its kind shows as its text.
        return m_query.value(row, field).asString();
    }
}

void DataSetModel::tintRowsWith(const QString& field, const QColor& background) {
    beginResetModel();
    m_tintColumn = columnOf(field);
    m_tint = background;
    endResetModel();
}

void DataSetModel::lockFieldsOfRows(const QStringList& fields, LockReason reason) {
    beginResetModel();
    // Every column is unlocked first, so a call replaces the earlier locks rather than adding to
    // them.
    m_lockedColumns.assign(m_columns.size(), false);
    for (const QString& field : fields) {
        if (const int column = columnOf(field); column >= 0)
            m_lockedColumns[static_cast<std::size_t>(column)] = true;
    }
    m_lockReason = std::move(reason);
    endResetModel();
}

QString DataSetModel::lockReason(const QModelIndex& index) const {
    // Only rows the query holds can be locked: the new row, at recordCount, never is.
    if (!index.isValid() || !m_lockReason || index.row() >= m_query.recordCount() ||
        !m_lockedColumns[static_cast<std::size_t>(index.column())])
        return {};
    return m_lockReason(index.row());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(storedValue(index.row(), index.column()),
                        m_columns[static_cast<std::size_t>(index.column())].displayFormat);
    if (role == Qt::EditRole)
        return storedValue(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        // Numbers stand right-aligned, as in every spreadsheet.
        const db::FieldKind kind =
            m_query
                .fields()[static_cast<std::size_t>(
                    m_fieldOfColumn[static_cast<std::size_t>(index.column())])]
                .kind;
        if (kind == db::FieldKind::Float || kind == db::FieldKind::Integer)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // A row is tinted whenever the tint column's value has any text.
    if (role == Qt::BackgroundRole && m_tintColumn >= 0 &&
        !storedValue(index.row(), m_tintColumn).toString().isEmpty())
        return m_tint;
    return {};
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount())
        return m_columns[static_cast<std::size_t>(section)].shownCaption();
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid()) {
        const db::FieldDef& def = m_query.fields()[static_cast<std::size_t>(
            m_fieldOfColumn[static_cast<std::size_t>(index.column())])];
        if (!def.readOnly && lockReason(index).isEmpty())
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    // Setting a value equal to the shown one does nothing, unless the row already has pending
    // edits; then it goes on and posts them.
    if (storedValue(row, index.column()) == value && !m_pending.count(row))
        return false;
    // Keyed by field name, as updateRow and appendRow take them.
    m_pending[row][m_columns[static_cast<std::size_t>(index.column())].field] = value;
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    if (isNewRow(row))
        return true; // a new row is written when it is posted
    // A write that fails is reported through m_reportError (and dropped without one). It still
    // returns true, since postRow has already put the row back to the server's values.
    try {
        postRow(row);
    } catch (...) {
        if (m_reportError)
            m_reportError(std::current_exception());
    }
    return true;
}

// On failure the row's edits are dropped before rethrowing, so the row never shows an unsaved
// value as if it were stored.
void DataSetModel::postRow(int row) {
    const auto pending = m_pending.find(row);
    if (pending == m_pending.end())
        return;
    BusyCursor busy;
    try {
        m_query.updateRow(row, pending->second);
    } catch (...) {
        // The row shows again what the server holds, not an edit the server did not take.
        m_pending.erase(pending);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        throw;
    }
    m_pending.erase(pending);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The new row's index is the record count before the append. If appendRow throws, both m_pending
// and m_inserting stay, so the row can be posted again. Each postRow erases its entry whether it
// succeeds or fails, so the loop ends. A throw leaves the later rows pending.
void DataSetModel::post() {
    if (m_inserting) {
        const int row = m_query.recordCount();
        BusyCursor busy;
        m_query.appendRow(m_pending[row]);
        m_pending.erase(row);
        m_inserting = false;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    while (!m_pending.empty())
        postRow(m_pending.begin()->first);
}

// The new row is taken out with begin/endRemoveRows so that views drop it. The edited rows are
// listed before clearing so that each can be repainted.
void DataSetModel::cancel() {
    if (m_inserting) {
        const int row = m_query.recordCount();
        beginRemoveRows({}, row, row);
        m_inserting = false;
        m_pending.erase(row);
        endRemoveRows();
    }
    std::vector<int> rows;
    for (const auto& [row, values] : m_pending)
        rows.push_back(row);
    m_pending.clear();
    for (int row : rows)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Only one new row at a time: a second call returns the same index, recordCount.
int DataSetModel::beginInsert() {
    if (!m_query.isOpen())
        throw core::AppError(QStringLiteral("Query %1 is not open.").arg(m_query.name()));
    if (!m_inserting) {
        const int row = m_query.recordCount();
        beginInsertRows({}, row, row);
        m_inserting = true;
        endInsertRows();
    }
    return m_query.recordCount();
}

void DataSetModel::deleteRow(int row) {
    // cancel also drops every other row's pending edits.
    if (isNewRow(row)) {
        cancel();
        return;
    }
    {
        BusyCursor busy;
        m_query.deleteRow(row);
    }
    // Pending edits above the deleted row move down one. For example, after deleting row 5, edits
    // on rows 3 and 7 become rows 3 and 6, and row 5's own edits are lost. If the query's delete
    // throws, nothing here has changed.
    beginResetModel();
    std::map<int, QVariantMap> shifted;
    for (auto& [r, values] : m_pending) {
        if (r != row)
            shifted[r > row ? r - 1 : r] = std::move(values);
    }
    m_pending = std::move(shifted);
    endResetModel();
}

void DataSetModel::reload() {
    beginResetModel();
    m_pending.clear();
    m_inserting = false;
    endResetModel();
}

} // namespace ui
