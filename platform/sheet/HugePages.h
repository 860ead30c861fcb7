#pragma once

#include <cstddef>

namespace sheet {

// Asks the kernel to back the whole 2 MiB pages inside [begin, begin + size) with huge pages, where
// it allows that for the asking: a buffer of hundreds of megabytes is then faulted in a few
// hundred times instead of some hundred thousand. Only a hint; nothing changes where it is refused.
void adviseHugePages(void* begin, std::size_t size);

// Raw, untouched storage for the sheet's blocks, on 2 MiB boundaries once it is that large, so
// that all of it can be held in huge pages.
class LargeBlock {
public:
    explicit LargeBlock(std::size_t size);
    ~LargeBlock();
    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&&) = delete;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    std::byte* data() const { return m_data; }

private:
    std::byte* m_data;
    std::size_t m_alignment;
};

} // namespace sheet
