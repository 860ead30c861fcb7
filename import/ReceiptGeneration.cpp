/*
 * Makes receipt documents on the server from log rows, with one function call per receipt, and
 * words what was passed over. generateAll walks the list in order on one held session. It skips
 * rows already imported, sets aside rows that carry a problem note, and calls generate for the
 * rest. Its walk callbacks let the caller stop the walk and follow its progress. passedOverMessage
 * turns the indices that generateAll returns into a short text naming up to five receipts, and a
 * details text listing every one with its problem.
 */
#include "import/ReceiptGeneration.h"

#include "db/PgConnection.h"

#include <QStringList>

namespace receipts {

QString alreadyImportedMessage(const QDate& documentDate, const QString& documentNumber,
                               const QLocale& locale) {
    return QStringLiteral("Incasarea este deja importata. DataCh=") +
           locale.toString(documentDate, QLocale::ShortFormat) + QStringLiteral(", NrCh=") +
           documentNumber;
}

// position is 1-based. A receipt without a valid date, or with a blank number, is named by its
// position, so the third row gives "randul 3 din lista".
QString receiptInList(const LoggedReceipt& receipt, std::size_t position, const QLocale& locale) {
    if (!receipt.date.isValid() || receipt.nr.trimmed().isEmpty())
        return QStringLiteral("randul %1 din lista").arg(position);
    return QStringLiteral("incasarea din %1 cu numarul %2")
        .arg(locale.toString(receipt.date, QLocale::ShortFormat), receipt.nr);
}

PassedOver passedOverMessage(const std::vector<LoggedReceipt>& receipts,
                             const std::vector<std::size_t>& passedOver, const QLocale& locale) {
    if (passedOver.empty())
        return {};
    // A few are named in the text itself; all of them, with their problems, in the details.
    constexpr std::size_t named = 5;
    QStringList names;
    QStringList lines;
    for (std::size_t k : passedOver) {
        const QString name = receiptInList(receipts[k], k + 1, locale);
        if (names.size() < static_cast<qsizetype>(named))
            names << name;
        lines << name + QStringLiteral(": ") + receipts[k].problem;
    }
    QString text = passedOver.size() == 1
                       ? QStringLiteral("O incasare are probleme si nu a fost importata: ")
                       : QStringLiteral("%1 incasari au probleme si nu au fost importate: ")
                             .arg(passedOver.size());
    text += names.join(QStringLiteral(", "));
    if (passedOver.size() > named)
        text += QStringLiteral(" si altele");
    text += QStringLiteral(". Corectati-le in lista, stergeti nota problemei si importati-le din "
                           "nou.");
    // Each line starts with a receipt's name, so "incasarea din ..." becomes "Incasarea din ..."
    // and "randul 3 ..." becomes "Randul 3 ...". A line is never empty, because each contains ":
    // ".
    for (QString& line : lines)
        line[0] = line[0].toUpper();
    return {text, lines.join(QLatin1Char('\n'))};
}

ReceiptGeneration::ReceiptGeneration(db::PgConnection& connection)
    : o_generare_incasare_deb_cred_diversi(connection,
                                           QStringLiteral("o_generare_incasare_deb_cred_diversi"))
    , m_connection(connection) {
    o_generare_incasare_deb_cred_diversi.setSql(QStringLiteral(
        "SELECT * FROM o_generare_incasare_deb_cred_diversi(:pemitent, :pdatachinc, :pnrchinc)"));
}

// The one reused call object gets all three parameters set afresh each time. Nothing here catches
// a failure of execute, so a failure also ends generateAll at that receipt.
void ReceiptGeneration::generate(const QString& user, const QDate& date, const QString& nr) {
    db::PgFunctionCall& call = o_generare_incasare_deb_cred_diversi;
    call.setParam(QStringLiteral("pEmitent"), db::ParamValue::longText(user));
    call.setParam(QStringLiteral("pDataChInc"), db::ParamValue::date(date));
    call.setParam(QStringLiteral("pNrChInc"), db::ParamValue::longText(nr));
    call.execute();
}

std::vector<std::size_t> ReceiptGeneration::generateAll(const QString& user,
                                                        const std::vector<LoggedReceipt>& receipts,
                                                        const GenerationWalk& walk) {
    // One session for the whole walk rather than a connection for each receipt.
    db::PgConnection::Hold session(m_connection);
    std::vector<std::size_t> passedOver;
    for (std::size_t k = 0; k < receipts.size(); ++k) {
        // reached is asked before every row, imported ones included. Once it answers false, the
        // walk returns only the rows passed over so far.
        if (walk.reached && !walk.reached(k))
            return passedOver;
        const LoggedReceipt& receipt = receipts[k];
        if (receipt.imported)
            continue;
        // The server refuses it, and one such row would stop every later walk at the same place.
        if (!receipt.problem.isEmpty()) {
            passedOver.push_back(k);
            continue;
        }
        generate(user, receipt.date, receipt.nr);
        // generated receives the 1-based position of the row just made, not a count. For example,
        // if rows 0 and 1 were already imported and row 2 is made, it receives 3.
        if (walk.generated)
            walk.generated(k + 1);
    }
    return passedOver;
}

} // namespace receipts
