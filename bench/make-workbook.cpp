// make-workbook ROWS FILE: writes a receipts workbook in the ten-column layout with ROWS data
// rows (shared strings for the texts, numbers for amounts, date-formatted serials for dates), as
// a spreadsheet program would save it, for the reader's benchmarks.
#include "WorkbookWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-workbook ROWS FILE\n");
        return 2;
    }
    // atol gives 0 for text that is not a number, and then only the header row is written.
    const long rows = std::atol(argv[1]);
    const auto& headers = receiptHeaders();
    std::string strings;
    long stringCount = 0;
    // Adds a text to the shared-string table as written, without escaping, and returns its index.
    // Each call makes a new entry, which is why the constant texts below are added only once.
    const auto shared = [&](const std::string& s) {
        strings += "<si><t>" + s + "</t></si>";
        return stringCount++;
    };
    // The dimension covers the header and the data rows: 1000 rows give "A1:J1001".
    std::string sheet =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:J)" +
        std::to_string(rows + 1) + R"("/><sheetData><row r="1" spans="1:10">)";
    const char* letters = "ABCDEFGHIJ";
    // The header cells A1 to J1 take shared indexes 0 to 9.
    for (int c = 0; c < 10; ++c)
        sheet += std::string("<c r=\"") + letters[c] + "1\" t=\"s\"><v>" +
                 std::to_string(shared(headers[c])) + "</v></c>";
    sheet += "</row>";
    // Added after the headers, at indexes 10, 11 and 12, and reused by every row.
    const long currency = shared("RON");
    const long account = shared("5311");
    const long debtor = shared("Debitor diverse");
    for (long r = 2; r <= rows + 1; ++r) {
        const std::string n = std::to_string(r);
        sheet += "<row r=\"" + n + "\" spans=\"1:10\">";
        // Dates are serial numbers in style 1, the date format. r % 700 spreads them over 700 days
        // from serial 45000, so row 2 gets 45002.
        sheet += "<c r=\"A" + n + "\" s=\"1\"><v>" + std::to_string(45000 + r % 700) + "</v></c>";
        sheet += "<c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(shared("CH-" + n)) + "</v></c>";
        // Column C holds a plain number. Column D joins two remainders into a decimal: row 123
        // gives "123.23".
        sheet += "<c r=\"C" + n + "\"><v>" + std::to_string(900000 + r) + "</v></c>";
        sheet += "<c r=\"D" + n + "\"><v>" + std::to_string(r % 5000) + "." +
                 std::to_string(r % 100) + "</v></c>";
        sheet += "<c r=\"E" + n + "\" t=\"s\"><v>" + std::to_string(currency) + "</v></c>";
        sheet += "<c r=\"F" + n + "\" t=\"s\"><v>" + std::to_string(shared("Partener " + n)) +
                 "</v></c>";
        sheet += "<c r=\"G" + n + "\" t=\"s\"><v>" + std::to_string(account) + "</v></c>";
        sheet += "<c r=\"H" + n + "\"><v>" + std::to_string(5311 + r % 10) + "</v></c>";
        sheet += "<c r=\"I" + n + "\" t=\"s\"><v>" + std::to_string(debtor) + "</v></c>";
        // Column J's text repeats every 90000 rows, but each row still adds its own entry.
        sheet += "<c r=\"J" + n + "\" t=\"s\"><v>" +
                 std::to_string(shared("F" + std::to_string(r % 90000))) + "</v></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";

    // The count attribute is the number of entries appended, headers included.
    writeWorkbookParts(
        argv[2],
        {sheet,
         R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")" +
             std::to_string(stringCount) + "\">" + strings + "</sst>"});
    return 0;
}
