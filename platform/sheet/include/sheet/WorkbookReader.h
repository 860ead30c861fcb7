#pragma once

#include "sheet/RegionalFormat.h"
#include "sheet/Sheet.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace sheet {

// How a cell's value comes out as text.
enum class CellValues {
    Shown, // as a spreadsheet shows it, with the regional format
    Typed, // as the file stores it, for writing the workbook again (TypedValue.h)
};

// Reads the active sheet of an .xlsx workbook: the package's parts are found through their
// relationships (_rels/.rels -> workbook -> workbook relationships -> sheet, shared strings,
// styles), never by fixed names. Each present cell's value is rendered as text with `format`.
// Throws SheetError with a message naming the part, and the cell where there is one; a file that
// is not a workbook at all gives "Unsupported document format".
// The path is the file system's own: on Windows a name with any character opens.
Sheet readActiveSheet(const std::filesystem::path& path, const RegionalFormat& format,
                      CellValues values = CellValues::Shown);
// The same for a workbook held in memory.
Sheet readActiveSheetFromBytes(std::string_view bytes, const RegionalFormat& format,
                               CellValues values = CellValues::Shown);

} // namespace sheet
