#pragma once

#include "core/AppError.h"
#include "sheet/Sheet.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace intake {

// A failure of the workbook's shape, tied to the cell it is about when there is one, so that the
// preview can show that cell.
class IntakeError : public core::AppError {
public:
    IntakeError(const QString& message, std::uint32_t column, std::uint32_t row)
        : core::AppError(message)
        , m_column(column)
        , m_row(row) {}
    std::uint32_t column() const { return m_column; }
    std::uint32_t row() const { return m_row; }

private:
    std::uint32_t m_column;
    std::uint32_t m_row;
};

// Whether the file name's extension, from the last full stop of its name on, is ".xlsx" with
// ASCII capitals folded.
bool hasWorkbookExtension(const QString& fileName);

// Row 1's cells A to J must carry the ten headers (ASCII capitals folded, nothing trimmed).
// Throws IntakeError: " Coloana X din fisier trebuie sa se numeasca \"header\"" at the first
// mismatch, "Lipseste celula X1" for a cell the file does not store.
void checkHeader(const sheet::Sheet& sheet);

// A workbook that asks for its formulas to be calculated again when it is opened may have saved
// values no spreadsheet program would show. When it has a formula cell in A to J, throws
// IntakeError naming the first one (by row, then column) and asking for the workbook to be opened
// and saved first.
void checkSavedValues(const sheet::Sheet& sheet);

// The JSON array of the data rows (2 up to the last present row), one object of eleven string
// members per row: the texts of A to J under their keys, and "numeFisier" (`fileName`, UTF-8).
// Compact. Throws IntakeError for a row or a cell in A to J that the file does not store, for a
// cell in A to J holding the null character (which the server cannot take), and as
// checkSavedValues does.
std::string buildPayload(const sheet::Sheet& sheet, const std::string& fileName);

// The same array handed to `sink` in pieces of about `pieceBytes` (whole rows, the last piece
// what is left), in order, for a caller that passes it on rather than holding all of it. Every
// row and cell is checked before the first piece goes out, so that a refused workbook gives
// nothing but the IntakeError.
void writePayload(const sheet::Sheet& sheet, const std::string& fileName, std::size_t pieceBytes,
                  const std::function<void(std::string_view)>& sink);

} // namespace intake
