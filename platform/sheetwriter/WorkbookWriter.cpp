/*
 * Writes a one-sheet .xlsx workbook through libxlsxwriter. The constructor creates the workbook,
 * its sheet and three number formats; write() and writeText() place cells by kind; close() writes
 * the file. State holds the library handles and the path. A null workbook handle is what marks the
 * writer as closed, so the destructor closes and deletes only an unclosed workbook. Each library
 * error becomes a WriteError naming what was being written. Rows and columns come in counting from
 * 1 and go to the library counting from 0.
 */
#include "sheetwriter/WorkbookWriter.h"

#include <xlsxwriter.h>

namespace sheetwriter {

// The formats are made once in the constructor and reused for every cell of their kind. The path
// is kept so that the destructor can remove an unclosed workbook's file.
struct WorkbookWriter::State {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* time = nullptr;
    std::filesystem::path path;
};

namespace {

// `what` names the thing being written, so a failed date reads "a date: " followed by the
// library's reason.
void check(lxw_error error, const char* what) {
    if (error != LXW_NO_ERROR)
        throw WriteError(std::string(what) + ": " + lxw_strerror(error));
}

lxw_format* numberFormat(lxw_workbook* workbook, const char* code) {
    lxw_format* format = workbook_add_format(workbook);
    if (!format)
        throw WriteError("out of memory while writing the workbook");
    format_set_num_format(format, code);
    return format;
}

} // namespace

// A failure part way throws out of the constructor, so the destructor does not run; the handles
// made so far are not closed here.
WorkbookWriter::WorkbookWriter(const std::filesystem::path& path, const std::string& sheetName)
    : m_state(std::make_unique<State>()) {
    m_state->path = path;
    m_state->workbook = workbook_new(path.string().c_str());
    if (!m_state->workbook)
        throw WriteError("the workbook " + path.string() + " cannot be created");
    m_state->sheet = workbook_add_worksheet(m_state->workbook, sheetName.c_str());
    if (!m_state->sheet)
        throw WriteError("the sheet \"" + sheetName + "\" cannot be added");
    // Formats the reader takes for a date, a date and time, and a time of day.
    m_state->date = numberFormat(m_state->workbook, "dd.mm.yyyy");
    m_state->dateTime = numberFormat(m_state->workbook, "dd.mm.yyyy hh:mm:ss");
    m_state->time = numberFormat(m_state->workbook, "hh:mm:ss");
}

WorkbookWriter::~WorkbookWriter() {
    if (m_state && m_state->workbook) {
        // Unclosed: the library writes on close, so the file is written and then taken away.
        workbook_close(m_state->workbook);
        // The error_code overload keeps the destructor from throwing when the file cannot be
        // removed.
        std::error_code ignored;
        std::filesystem::remove(m_state->path, ignored);
    }
}

void WorkbookWriter::write(std::uint32_t row, std::uint32_t column,
                           const sheet::TypedValue& value) {
    using Kind = sheet::TypedValue::Kind;
    // The library counts from 0, so row 1 becomes 0.
    const lxw_row_t r = row - 1;
    const lxw_col_t c = static_cast<lxw_col_t>(column - 1);
    lxw_worksheet* sheet = m_state->sheet;
    switch (value.kind) {
    case Kind::Empty:
        return;
    case Kind::Text:
        writeText(row, column, value.text);
        return;
    case Kind::Number:
        check(worksheet_write_number(sheet, r, c, value.number, nullptr), "a number");
        return;
    case Kind::Date:
        check(worksheet_write_number(sheet, r, c, value.number, m_state->date), "a date");
        return;
    case Kind::DateTime:
        check(worksheet_write_number(sheet, r, c, value.number, m_state->dateTime),
              "a date and time");
        return;
    case Kind::Time:
        check(worksheet_write_number(sheet, r, c, value.number, m_state->time), "a time");
        return;
    // Any nonzero number is written as true.
    case Kind::Boolean:
        check(worksheet_write_boolean(sheet, r, c, value.number != 0 ? 1 : 0, nullptr),
              "a boolean");
        return;
    }
}

void WorkbookWriter::writeText(std::uint32_t row, std::uint32_t column, const std::string& text) {
    check(worksheet_write_string(m_state->sheet, row - 1, static_cast<lxw_col_t>(column - 1),
                                 escapedText(text).c_str(), nullptr),
          "a text");
}

// For example, "_x0041_" becomes "_x005F_x0041_". Only an underscore that begins a whole pattern
// of underscore, x, four hex digits and underscore is escaped. The closing underscore of that
// pattern has too few characters after it to start another pattern.
std::string escapedText(const std::string& text) {
    // A reader takes "_xHHHH_" for an escaped character; a text that holds those letters keeps
    // them by escaping its underscore ("_x005F_"). The library escapes control characters itself.
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && isHex(text[i + 2]) &&
            isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == '_')
            out += "_x005F";
        out += text[i];
    }
    return out;
}

void WorkbookWriter::setColumnWidth(std::uint32_t column, double width) {
    const auto c = static_cast<lxw_col_t>(column - 1);
    check(worksheet_set_column(m_state->sheet, c, c, width, nullptr), "a column's width");
}

void WorkbookWriter::close() {
    // The handle is cleared before closing, so that the destructor sees the writer as closed even
    // when workbook_close fails. It then neither closes the workbook a second time nor removes the
    // file.
    lxw_workbook* workbook = m_state->workbook;
    m_state->workbook = nullptr;
    check(workbook_close(workbook), "the workbook");
}

} // namespace sheetwriter
