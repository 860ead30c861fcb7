/*
 * Keeps strings back to back in one buffer, with each one's end offset in m_ends; string i spans
 * from the previous end to its own end.
 */
#include "sheet/StringTable.h"

namespace sheet {

StringTable::StringTable(std::initializer_list<std::string_view> strings) {
    for (const std::string_view s : strings)
        add(s);
}

void StringTable::reserve(std::size_t bytes, std::size_t count) {
    m_text.reserve(bytes);
    m_ends.reserve(count);
}

void StringTable::add(std::string_view text) {
    m_text.insert(m_text.end(), text.begin(), text.end());
    m_ends.push_back(m_text.size());
}

std::string_view StringTable::operator[](std::size_t index) const {
    // The index must be below the number of strings added; resolveSharedStrings checks this first.
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return {m_text.data() + begin, m_ends[index] - begin};
}

} // namespace sheet
