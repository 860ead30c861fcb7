#pragma once

#include "detail/NumberFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace sheet {

// The number kind of each cell format (cellXfs), by index.
std::vector<NumberKind> parseCellFormats(const std::string& part, std::string_view xml);

} // namespace sheet
