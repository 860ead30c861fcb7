// libFuzzer target over the whole workbook reader: any bytes must give a sheet or a SheetError,
// never a crash, a hang or a sanitizer report, read as shown or with its types.
#include "sheet/SheetError.h"
#include "sheet/TypedValue.h"
#include "sheet/WorkbookReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sheet::RegionalFormat format{"%d.%m.%Y", "%H:%M:%S", ",", "AM", "PM"};
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const sheet::Sheet s = sheet::readActiveSheetFromBytes(bytes, format);
        volatile std::size_t rows = s.rows().size();
        (void)rows;
        // A workbook read as shown is read with its types too, and each value decoded.
        const sheet::Sheet typed =
            sheet::readActiveSheetFromBytes(bytes, format, sheet::CellValues::Typed);
        for (const sheet::Row& row : typed.rows()) {
            for (const sheet::Cell& cell : row.cells) {
                volatile double number = sheet::typedValue(cell.text()).number;
                (void)number;
            }
        }
    } catch (const sheet::SheetError&) {
        // A refused file is a correct answer.
    }
    return 0;
}
