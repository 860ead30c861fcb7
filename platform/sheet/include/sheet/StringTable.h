#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sheet {

// The workbook's shared strings, end to end in one buffer: a table of a million strings is one
// allocation, not a million. Its strings stay where they are when the table moves.
class StringTable {
public:
    StringTable() = default;
    StringTable(std::initializer_list<std::string_view> strings);

    // Room for `bytes` of text in `count` strings, to be filled without moving.
    void reserve(std::size_t bytes, std::size_t count);
    void add(std::string_view text);

    std::size_t size() const { return m_ends.size(); }
    std::string_view operator[](std::size_t index) const;

private:
    std::vector<char> m_text;
    std::vector<std::size_t> m_ends;
};

} // namespace sheet
