#pragma once

#include <cstddef>

namespace sheet {

// Asks the kernel to back the whole 2 MiB pages inside [begin, begin + size) with huge pages, where
// it allows that for the asking: a buffer of hundreds of megabytes is then faulted in a few
// hundred times instead of some hundred thousand. Only a hint; nothing changes where it is refused.
void adviseHugePages(void* begin, std::size_t size);

} // namespace sheet
