#include "sheet/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace sheet {

void adviseHugePages(void* begin, std::size_t size)
{
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + huge - 1) & ~(huge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(huge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace sheet
