#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

struct SheetEntry {
    std::string name;
    std::string relationshipId;
};

// What the workbook part says: its sheets in order, which one was active when it was saved
// (the first when none is named), its date system, and whether it asks for its formulas to be
// calculated again when it is opened.
struct WorkbookInfo {
    std::vector<SheetEntry> sheets;
    std::size_t activeTab = 0;
    bool date1904 = false;
    bool fullCalcOnLoad = false;
};
WorkbookInfo parseWorkbook(const std::string& part, std::string_view xml);

} // namespace sheet
