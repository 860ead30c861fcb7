#pragma once

#include "db/PgFunctionCall.h"
#include "import/IntakeReport.h"
#include "sheet/Sheet.h"

#include <QDate>
#include <QString>

#include <functional>

namespace db {
class PgConnection;
}

namespace receipts {

// The intake's server half: a workbook's rows to the log function in one transaction, the rows it
// recorded read back and tied to the workbook's rows, then kept or thrown away (a dry run).
class LogIntake {
public:
    enum class Outcome { Keep, Discard };

    // The phases a benchmark times, reported as each ends with its length in milliseconds.
    enum class Phase {
        Payload, // the header checked and the payload built
        Call,    // the log function, the read-back and the commit or rollback
    };
    using PhaseListener = std::function<void(Phase, qint64 milliseconds)>;
    // One listener for the process (none by default); the benchmarks install theirs.
    static void setPhaseListener(PhaseListener listener);

    explicit LogIntake(db::PgConnection& connection);

    // Checks the workbook's header, sends its rows under `fileName` (the name the payload
    // carries) and returns what the server recorded, keeping the rows to show of a listing from
    // `listedFrom` (see readBackIntake). Throws IntakeError for the workbook's shape
    // (nothing sent), db::DbError for a refusal of the server or a failed connection (nothing
    // kept), OutcomeUnknown around the db::DbError when the connection failed during the COMMIT.
    IntakeReport take(const sheet::Sheet& sheet, const QString& fileName, Outcome outcome,
                      const QDate& listedFrom);

    // The log function, on the connection given.
    db::PgFunctionCall o_incasari_deb_cred_diversi_log_ins;

private:
    db::PgConnection& m_connection;
};

} // namespace receipts
