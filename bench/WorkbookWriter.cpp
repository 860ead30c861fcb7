/*
 * Builds small xlsx files for the benchmarks. writeReceiptsWorkbook puts the layout's header row
 * above the given rows and stores every cell as a shared-string reference. writeWorkbookParts
 * wraps a sheet and its shared strings in the standard parts and writes the archive.
 */
#include "WorkbookWriter.h"

#include "intake/WorkbookLayout.h"
#include "support/XlsxBuilder.h"

const std::vector<std::string>& receiptHeaders() {
    // Built once, on the first call, from the intake layout's headers in layout order; later calls
    // return the same vector.
    static const std::vector<std::string> headers = [] {
        std::vector<std::string> names;
        for (const intake::LayoutColumn& column : intake::workbookLayout)
            names.emplace_back(column.header);
        return names;
    }();
    return headers;
}

void writeWorkbookParts(const std::string& path, const WorkbookParts& parts) {
    // The usual parts around a sheet, with date-formatted cells in style 1.
    testing_support::XlsxBuilder::standard({}, parts.sharedStrings,
                                           testing_support::XlsxBuilder::styles({0, 14}))
        .part("xl/worksheets/sheet1.xml", parts.sheet)
        .write(path);
}

void writeReceiptsWorkbook(const std::string& path,
                           const std::vector<std::vector<std::string>>& rows) {
    std::string strings;
    long count = 0;
    std::string sheet =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    std::vector<std::vector<std::string>> all;
    all.push_back(receiptHeaders());
    all.insert(all.end(), rows.begin(), rows.end());
    for (std::size_t r = 0; r < all.size(); ++r) {
        const std::string n = std::to_string(r + 1);
        sheet += "<row r=\"" + n + "\">";
        // The cell reference has a single letter 'A' + c, so cells past the 26th are left out; on
        // row 5, c = 2 gives "C5".
        for (std::size_t c = 0; c < all[r].size() && c < 26; ++c) {
            strings += "<si><t xml:space=\"preserve\">" +
                       testing_support::XlsxBuilder::escape(all[r][c]) + "</t></si>";
            // count numbers the strings in the order they are appended, so each cell holds its own
            // string's index; equal texts are not merged.
            sheet += std::string("<c r=\"") + static_cast<char>('A' + c) + n + "\" t=\"s\"><v>" +
                     std::to_string(count++) + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    writeWorkbookParts(
        path,
        {sheet,
         R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
             strings + "</sst>"});
}
