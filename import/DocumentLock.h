#pragma once

#include <QString>
#include <QStringList>

namespace db {
class PgQuery;
}

namespace receipts {

// The fields of a log row its receipt document was made from: once the document exists they
// cannot change (the server refuses it too), or the document would be shown by no row and be
// generated again.
QStringList documentFields();

// Why the document fields of the listed log row cannot change, or an empty text. They cannot when
// the row shows its receipt document and is the receipt's own row: it has no problem noted, or no
// other row of its date shows that document for the same receipt number. A noted copy beside the
// receipt's row stays correctable.
QString documentLockReason(const db::PgQuery& log, int row);

} // namespace receipts
