/*
 * Allocates large blocks aligned to 2 MiB and hints that their whole 2 MiB pages be backed by huge
 * pages.
 */
#include "sheet/HugePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace sheet {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

} // namespace

void adviseHugePages(void* begin, std::size_t size)
{
    // from rounds begin up and to rounds the end down: begin 0x201000 with size 6 MiB gives
    // 0x400000 to 0x800000, so 4 MiB is advised.
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + hugePage - 1) & ~(hugePage - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(hugePage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

LargeBlock::LargeBlock(std::size_t size)
    : m_data(nullptr)
    , m_alignment(size >= hugePage ? hugePage : alignof(std::max_align_t))
{
    m_data = static_cast<std::byte*>(::operator new(size, std::align_val_t{m_alignment}));
    adviseHugePages(m_data, size);
}

LargeBlock::~LargeBlock()
{
    if (m_data)
        ::operator delete(m_data, std::align_val_t{m_alignment});
}

// The source is left null, so its destructor frees nothing.
LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_alignment(other.m_alignment)
{
}

} // namespace sheet
