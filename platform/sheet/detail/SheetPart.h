#pragma once

#include "detail/NumberFormat.h"
#include "sheet/RegionalFormat.h"
#include "sheet/Sheet.h"
#include "sheet/StringTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace sheet {

// Reads one sheet part's XML, given the workbook's shared strings and cell formats.
Sheet readSheetPart(const std::string& part, std::string_view xml, StringTable sharedStrings,
                    const std::vector<NumberKind>& cellFormats, bool date1904,
                    const RegionalFormat& format);

} // namespace sheet
