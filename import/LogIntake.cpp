#include "import/LogIntake.h"

#include "db/DbError.h"
#include "db/Transaction.h"
#include "import/FailureMessage.h"
#include "intake/WorkbookIntake.h"

#include <QElapsedTimer>

namespace receipts {

namespace {

LogIntake::PhaseListener& phaseListener() {
    static LogIntake::PhaseListener listener;
    return listener;
}

void report(LogIntake::Phase phase, const QElapsedTimer& clock) {
    if (phaseListener())
        phaseListener()(phase, clock.elapsed());
}

} // namespace

void LogIntake::setPhaseListener(PhaseListener listener) {
    phaseListener() = std::move(listener);
}

LogIntake::LogIntake(db::PgConnection& connection)
    : o_incasari_deb_cred_diversi_log_ins(connection,
                                          QStringLiteral("o_incasari_deb_cred_diversi_log_ins"))
    , m_connection(connection) {
    // Beside the read-back's statement (IntakeReport), which reads what this call recorded.
    o_incasari_deb_cred_diversi_log_ins.setSql(
        QStringLiteral("SELECT * FROM o_incasari_deb_cred_diversi_log_ins(:pjsonincasdebcred)"));
}

IntakeReport LogIntake::take(const sheet::Sheet& sheet, const QString& fileName, Outcome outcome,
                             const QDate& listedFrom) {
    QElapsedTimer clock;
    clock.start();
    intake::checkHeader(sheet);
    const std::string name = fileName.toStdString();
    // The call reads the payload where it was built (its bytes end in a NUL), not a copy of
    // hundreds of megabytes, and lets go of it as soon as the server has it.
    std::string payload = intake::buildPayload(sheet, name);
    const auto dropPayload = [&] {
        o_incasari_deb_cred_diversi_log_ins.setParam(QStringLiteral("pJsonIncasDebCred"),
                                                     db::ParamValue::null(db::FieldKind::LongText));
        std::string().swap(payload);
    };
    o_incasari_deb_cred_diversi_log_ins.setParam(
        QStringLiteral("pJsonIncasDebCred"),
        db::ParamValue::longTextUtf8(
            QByteArray::fromRawData(payload.data(), static_cast<qsizetype>(payload.size()))));
    report(Phase::Payload, clock);
    clock.restart();
    // The rows the call recorded are read back before they are kept or thrown away.
    db::Transaction transaction(m_connection);
    try {
        o_incasari_deb_cred_diversi_log_ins.execute();
    } catch (...) {
        dropPayload();
        throw;
    }
    dropPayload();
    IntakeReport read = readBackIntake(m_connection, sheet, name, listedFrom);
    if (outcome == Outcome::Keep) {
        try {
            transaction.commit();
        } catch (const db::DbError& e) {
            // The COMMIT may have reached the server before the connection failed.
            if (e.isConnectionFailure())
                std::throw_with_nested(OutcomeUnknown());
            throw;
        }
    } else {
        transaction.rollback();
    }
    report(Phase::Call, clock);
    return read;
}

} // namespace receipts
