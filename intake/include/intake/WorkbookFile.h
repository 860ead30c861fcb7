#pragma once

#include "sheet/Sheet.h"
#include "sheet/SheetError.h"

#include <QString>

#include <exception>
#include <filesystem>

namespace intake {

// The one way a workbook file comes into the intake, whoever takes it in (the import window, the
// payload tool); a second input format would plug in here.

// The path of a file name as Qt gives it.
std::filesystem::path pathOf(const QString& file);

// Throws core::AppError "Extensia fisier trebuie sa fie \"xlsx\"" unless the file's name ends in
// ".xlsx" (see hasWorkbookExtension).
void checkWorkbookName(const std::filesystem::path& file);

// Checks the name, then reads the active sheet with the regional formats of the environment.
// Throws core::AppError for a file it cannot read: readerFailure()'s sentence, the reader's own
// message in the details.
sheet::Sheet openWorkbook(const std::filesystem::path& file);

// The reader's failure as the accountant reads it: what is wrong and what to do, and `kept`, what
// became of the work (nothing sent); for a file no reader recognises, "Unsupported document
// format".
QString readerFailure(const sheet::SheetError& error, const std::filesystem::path& file,
                      const QString& kept = QStringLiteral("nimic nu a fost trimis"));

// The message shown when a read workbook's rows are refused (its header, rows or cells, or the
// server): `message` after the prefix a refusal is known by.
QString refusalMessage(const QString& message);

} // namespace intake
