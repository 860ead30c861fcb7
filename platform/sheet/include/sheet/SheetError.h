#pragma once

#include <stdexcept>
#include <string>

namespace sheet {

// What kind of failure a SheetError is, for a caller that words it for its own users.
enum class SheetProblem {
    Damaged,     // not a whole, well-formed workbook
    Unsupported, // no reader recognises the file
    LegacyXls,   // a legacy binary workbook (.xls)
    BinaryXlsb,  // a binary workbook (.xlsb)
    Encrypted,   // protected with a password
    CannotOpen,  // the file itself cannot be opened or is not a regular file
    TooLarge,    // past the reader's limits of size, rows, columns or inflation
    CellTooLong, // a cell holds more characters than a cell may
    CellNotANumber,
};

// The one error type of the workbook reader: a sentence a person can act on, in UTF-8, naming
// the part, and the cell where there is one; its kind; and for a cell's problem, the cell's name
// ("E7") and the value read.
class SheetError : public std::runtime_error {
public:
    explicit SheetError(const std::string& message, SheetProblem problem = SheetProblem::Damaged)
        : std::runtime_error(message)
        , m_problem(problem) {}
    SheetError(const std::string& message, SheetProblem problem, std::string cell,
               std::string value = {})
        : std::runtime_error(message)
        , m_problem(problem)
        , m_cell(std::move(cell))
        , m_value(std::move(value)) {}

    SheetProblem problem() const { return m_problem; }
    const std::string& cell() const { return m_cell; }
    const std::string& value() const { return m_value; }

private:
    SheetProblem m_problem;
    std::string m_cell;
    std::string m_value;
};

// The message for a file that no reader recognises.
inline constexpr const char* unsupportedFormat = "Unsupported document format";

} // namespace sheet
