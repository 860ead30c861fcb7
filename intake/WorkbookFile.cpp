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
    return std::filesystem::path(file.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(file).toStdString());
#endif
}

void checkWorkbookName(const std::filesystem::path& file) {
#ifdef _WIN32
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
        return sheet::readActiveSheet(file, sheet::RegionalFormat::fromEnvironment());
    } catch (const sheet::SheetError& e) {
        throw core::AppError(QString::fromUtf8(e.what()));
    }
}

QString refusalMessage(const QString& message) {
    return QStringLiteral("Err - ") + message;
}

} // namespace intake
