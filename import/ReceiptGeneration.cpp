#include "import/ReceiptGeneration.h"

#include "db/PgConnection.h"

namespace receipts {

QString alreadyImportedMessage(const QDate& documentDate, const QString& documentNumber,
                               const QLocale& locale) {
    return QStringLiteral("Incasarea este deja importata. DataCh=") +
           locale.toString(documentDate, QLocale::ShortFormat) + QStringLiteral(", NrCh=") +
           documentNumber;
}

ReceiptGeneration::ReceiptGeneration(db::PgConnection& connection)
    : o_generare_incasare_deb_cred_diversi(connection,
                                           QStringLiteral("o_generare_incasare_deb_cred_diversi"))
    , m_connection(connection) {
    o_generare_incasare_deb_cred_diversi.setSql(QStringLiteral(
        "SELECT * FROM o_generare_incasare_deb_cred_diversi(:pemitent, :pdatachinc, :pnrchinc)"));
}

void ReceiptGeneration::generate(const QString& user, const QDate& date, const QString& nr) {
    db::PgFunctionCall& call = o_generare_incasare_deb_cred_diversi;
    call.setParam(QStringLiteral("pEmitent"), db::ParamValue::longText(user));
    call.setParam(QStringLiteral("pDataChInc"), db::ParamValue::date(date));
    call.setParam(QStringLiteral("pNrChInc"), db::ParamValue::longText(nr));
    call.execute();
}

void ReceiptGeneration::generateAll(const QString& user, const std::vector<LoggedReceipt>& receipts,
                                    const GenerationWalk& walk) {
    // One session for the whole walk rather than a connection for each receipt.
    db::PgConnection::Hold session(m_connection);
    for (std::size_t k = 0; k < receipts.size(); ++k) {
        if (walk.reached && !walk.reached(k))
            return;
        const LoggedReceipt& receipt = receipts[k];
        if (receipt.imported)
            continue;
        generate(user, receipt.date, receipt.nr);
        if (walk.generated)
            walk.generated(k + 1);
    }
}

} // namespace receipts
