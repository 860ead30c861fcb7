#include "intake/WorkbookIntake.h"

#include "intake/PayloadJson.h"
#include "intake/WorkbookLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace intake {

namespace {

std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

QString name(std::uint32_t column, std::uint32_t row) {
    return QString::fromStdString(sheet::cellName(column, row));
}

} // namespace

bool hasWorkbookExtension(const QString& fileName) {
    const qsizetype slash =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const QString base = fileName.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    QString extension = base.mid(dot);
    for (QChar& c : extension) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - u'A' + u'a');
    }
    return extension == QLatin1String(".xlsx");
}

void checkHeader(const sheet::Sheet& sheet) {
    const sheet::Row* header = sheet.findRow(1);
    for (std::uint32_t c = 1; c <= 10; ++c) {
        if (!header || !header->find(c))
            throw IntakeError(QStringLiteral("Lipseste celula ") + name(c, 1), c, 1);
        const LayoutColumn& expected = workbookLayout[c - 1];
        if (asciiLower(std::string(header->find(c)->text())) != asciiLower(expected.header))
            throw IntakeError(QStringLiteral(" Coloana ") +
                                  QString::fromStdString(sheet::columnLetters(c)) +
                                  QStringLiteral(" din fisier trebuie sa se numeasca \"") +
                                  QLatin1String(expected.header) + QLatin1Char('"'),
                              c, 1);
    }
}

void checkSavedValues(const sheet::Sheet& sheet) {
    if (!sheet.formulasRecalculatedOnLoad)
        return;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    for (std::uint32_t c = 1; c <= 10; ++c) {
        const std::uint32_t first = sheet.firstFormulaRow(c);
        if (first != 0 && (row == 0 || first < row)) {
            row = first;
            column = c;
        }
    }
    if (row == 0)
        return;
    throw IntakeError(
        QStringLiteral(
            "Celula %1 are o formula, iar fisierul cere ca formulele sa fie calculate din "
            "nou la deschidere: valoarea salvata in el poate sa nu fie cea pe care o "
            "arata un program de calcul tabelar. Deschideti fisierul intr-un program de "
            "calcul tabelar, salvati-l si preluati-l din nou. Nimic nu a fost trimis.")
            .arg(name(column, row)),
        column, row);
}

namespace {

// Every data row from 2 to the last present one, with its cells A to J.
void checkDataRows(const sheet::Sheet& sheet) {
    std::uint32_t expectedRow = 2;
    for (const sheet::Row& row : sheet.rows()) {
        if (row.number < 2)
            continue;
        if (row.number != expectedRow)
            throw IntakeError(QStringLiteral("Lipseste randul %1 din fisier").arg(expectedRow), 1,
                              expectedRow);
        ++expectedRow;
        // Cells are in column order, one a column: A to J are present when the first ten cells
        // are in columns 1 to 10, and the first that is not names the first absent column.
        for (std::uint32_t c = 1; c <= 10; ++c) {
            if (row.cells.size() < c || row.cells[c - 1].column() != c)
                throw IntakeError(QStringLiteral("Lipseste celula ") + name(c, row.number), c,
                                  row.number);
            // The server cannot take the null character in a text: the whole file would be
            // refused without a word of where.
            const std::string_view text = row.cells[c - 1].text();
            if (text.find('\0') != std::string_view::npos)
                throw IntakeError(
                    QStringLiteral("Celula %1 contine caracterul nul (U+0000), pe care "
                                   "serverul nu il poate primi; stergeti-l din "
                                   "fisier. Nimic nu a fost trimis.")
                        .arg(name(c, row.number)),
                    c, row.number);
        }
    }
}

// Writes the data rows' objects, each but the array's first after a comma.
class PayloadRows {
public:
    explicit PayloadRows(const std::string& fileName) {
        // What comes before each value: the object's opening or the comma, then the quoted key.
        for (std::size_t c = 0; c < 10; ++c)
            m_before[c] = std::string(c == 0 ? "{\"" : ",\"") + workbookLayout[c].jsonKey + "\":";
        m_fileJson = std::string(",\"") + fileNameKey + "\":";
        appendJsonString(m_fileJson, fileName);
        m_fileJson += '}';
    }

    void append(std::string& out, const sheet::Row& row, bool first) const {
        if (!first)
            out += ',';
        // The rows are checked: A to J are its first ten cells.
        for (std::size_t c = 0; c < 10; ++c) {
            out += m_before[c];
            appendJsonString(out, row.cells[c].text());
        }
        out += m_fileJson;
    }

private:
    std::string m_before[10];
    std::string m_fileJson;
};

} // namespace

std::string buildPayload(const sheet::Sheet& sheet, const std::string& fileName) {
    // Sized up front: growing a payload of hundreds of megabytes by doubling would copy it over
    // and over. Escapes may still add a little.
    std::size_t perRow =
        fileName.size() + std::strlen(fileNameKey) + std::strlen("{\"\":\"\"}") + 1;
    for (const LayoutColumn& column : workbookLayout)
        perRow += std::strlen(column.jsonKey) + std::strlen("\"\":\"\",");
    std::size_t size = 2;
    for (const sheet::Row& row : sheet.rows()) {
        size += perRow;
        for (const sheet::Cell& cell : row.cells)
            size += cell.column() <= 10 ? cell.text().size() : 0;
    }
    std::string out;
    out.reserve(size + size / 32);
    writePayload(sheet, fileName, std::size_t{1} << 20,
                 [&](std::string_view piece) { out.append(piece); });
    return out;
}

void writePayload(const sheet::Sheet& sheet, const std::string& fileName, std::size_t pieceBytes,
                  const std::function<void(std::string_view)>& sink) {
    checkDataRows(sheet);
    checkSavedValues(sheet);
    const PayloadRows writer(fileName);
    std::string piece;
    piece.reserve(pieceBytes + 64 * 1024);
    piece += '[';
    bool first = true;
    for (const sheet::Row& row : sheet.rows()) {
        if (row.number < 2)
            continue;
        writer.append(piece, row, first);
        first = false;
        if (piece.size() >= pieceBytes) {
            sink(piece);
            piece.clear();
        }
    }
    piece += ']';
    sink(piece);
}

} // namespace intake
