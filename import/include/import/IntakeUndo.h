#pragma once

#include <QString>
#include <QStringList>

namespace db {
class PgConnection;
}

namespace receipts {

// The rows one intake recorded: those of the same file name and the same moment of recording
// (the intake's transaction stamps all of them alike).
struct RecordedIntake {
    QString fileName;   // nume_fisier, as kept; empty for none
    QString recordedAt; // data_log, as the server writes it
    int rows = 0;
    // The receipts among them whose document exists ("incasarea din ... cu numarul ..."): while
    // there is one, the intake cannot be taken back.
    QStringList withDocuments;
};

// The intake a log row belongs to, found on the server. Throws db::DbError.
RecordedIntake findIntake(db::PgConnection& connection, const QString& fileName,
                          const QString& recordedAt);

// Why the intake cannot be taken back while some of its receipts have documents: naming them.
QString documentsRefusal(const RecordedIntake& intake);

// Deletes the intake's rows in one transaction, when they are still the ones found and none has
// a document; otherwise changes nothing and throws core::AppError saying why. Returns how many
// rows went.
int takeBackIntake(db::PgConnection& connection, const RecordedIntake& intake);

} // namespace receipts
