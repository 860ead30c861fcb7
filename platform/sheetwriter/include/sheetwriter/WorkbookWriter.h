#pragma once

#include "sheet/TypedValue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace sheetwriter {

// A workbook that could not be written: the writing library's reason, in its words.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes an .xlsx workbook of one sheet, cell by cell: texts as texts, numbers as numbers, dates,
// dates and times, and times as serials with a format that shows them so (the 1900 date system).
// Nothing is on disk until close(); a writer destroyed unclosed leaves no file behind.
class WorkbookWriter {
public:
    WorkbookWriter(const std::filesystem::path& path, const std::string& sheetName);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Rows and columns count from 1. Throws WriteError.
    void write(std::uint32_t row, std::uint32_t column, const sheet::TypedValue& value);
    void writeText(std::uint32_t row, std::uint32_t column, const std::string& text);
    // Widths in characters of the default font, as a spreadsheet program counts them.
    void setColumnWidth(std::uint32_t column, double width);
    // Writes the file; throws WriteError.
    void close();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A text as the file stores it: what a reader would take for an escaped character is escaped.
std::string escapedText(const std::string& text);

} // namespace sheetwriter
