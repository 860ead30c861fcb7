/*
 * Turns a file name into a path, opens a workbook's active sheet and turns the reader's failures
 * into the sentences the user reads. openWorkbook checks the extension first, so a wrongly named
 * file is refused before anything is read. A sheet::SheetError becomes a core::AppError carrying
 * readerFailure()'s sentence. refusalMessage only prefixes a refusal's text.
 */
#include "intake/WorkbookFile.h"

#include "core/AppError.h"
#include "intake/WorkbookIntake.h"
#include "sheet/RegionalFormat.h"
#include "sheet/SheetError.h"
#include "sheet/WorkbookReader.h"

#include <QFile>

namespace intake {

std::filesystem::path pathOf(const QString& file) {
#ifdef _WIN32
    // On Windows the wide string keeps every character of the name; elsewhere QFile::encodeName
    // gives the bytes of the local file-name encoding.
    return std::filesystem::path(file.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(file).toStdString());
#endif
}

void checkWorkbookName(const std::filesystem::path& file) {
#ifdef _WIN32
    // Decodes the name the way pathOf encoded it, and only the last component, so folder names
    // never affect the check.
    const QString name = QString::fromStdWString(file.filename().wstring());
#else
    const QString name = QFile::decodeName(file.filename().c_str());
#endif
    if (!hasWorkbookExtension(name))
        throw core::AppError(QStringLiteral("Extensia fisier trebuie sa fie \"xlsx\""));
}

sheet::Sheet openWorkbook(const std::filesystem::path& file) {
    checkWorkbookName(file);
    try {
        // The regional formats are taken from the environment on every call.
        return sheet::readActiveSheet(file, sheet::RegionalFormat::fromEnvironment());
    } catch (const sheet::SheetError& e) {
        // The reader's own words go to the details, but for the sentence the user already reads.
        throw core::AppError(readerFailure(e, file), e.problem() == sheet::SheetProblem::Unsupported
                                                         ? QString()
                                                         : QString::fromUtf8(e.what()));
    }
}

QString readerFailure(const sheet::SheetError& error, const std::filesystem::path& file,
                      const QString& kept) {
    using sheet::SheetProblem;
    // Appended to the sentences that say nothing of the work, e.g. TooLarge with the default
    // `kept` ends in "(... in detalii); nimic nu a fost trimis".
    const QString nothingSent = QStringLiteral("; ") + kept;
    const QString cell = QString::fromStdString(error.cell());
    switch (error.problem()) {
    // Returns the reader's fixed text alone; openWorkbook leaves the details empty for this case,
    // so the same words are not shown twice.
    case SheetProblem::Unsupported:
        return QString::fromUtf8(sheet::unsupportedFormat);
    case SheetProblem::LegacyXls:
        return QStringLiteral("Fisierul este un registru Excel vechi (.xls), nu un registru .xlsx; "
                              "salvati-l ca .xlsx si incercati din nou");
    case SheetProblem::BinaryXlsb:
        return QStringLiteral(
            "Fisierul este un registru Excel binar (.xlsb), nu un registru .xlsx; "
            "salvati-l ca .xlsx si incercati din nou");
    case SheetProblem::Encrypted:
        return QStringLiteral(
            "Registrul este protejat cu parola; salvati-l fara parola ca .xlsx si "
            "incercati din nou");
    case SheetProblem::CannotOpen:
        return QStringLiteral("Fisierul %1 nu poate fi deschis: nu mai exista, nu este un fisier "
                              "obisnuit sau nu aveti drept sa-l cititi (motivul exact este in "
                              "detalii)")
                   .arg(QString::fromStdU16String(file.u16string())) +
               nothingSent;
    case SheetProblem::TooLarge:
        return QStringLiteral("Registrul depaseste ce poate citi programul (marimea, randurile sau "
                              "coloanele sunt in detalii)") +
               nothingSent;
    case SheetProblem::CellTooLong:
        return QStringLiteral(
                   "Celula %1 are mai mult de 32767 de caractere, cat poate tine o celula")
                   .arg(cell) +
               nothingSent;
    case SheetProblem::CellNotANumber:
        return QStringLiteral("Celula %1 are valoarea \"%2\", care nu este un numar")
                   .arg(cell, QString::fromStdString(error.value())) +
               nothingSent;
    // Damaged, like any value the switch does not list, goes on to the generic sentence after the
    // switch.
    case SheetProblem::Damaged:
        break;
    }
    return QStringLiteral("Fisierul nu este un registru .xlsx intreg si nu poate fi citit (ce "
                          "lipseste sau este deteriorat este in detalii)") +
           nothingSent;
}

QString refusalMessage(const QString& message) {
    return QStringLiteral("Err - ") + message;
}

} // namespace intake
