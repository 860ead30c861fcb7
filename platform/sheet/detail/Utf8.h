#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sheet {

void appendUtf8(std::string& out, char32_t c);
// Characters in UTF-8 text (the bytes that begin a sequence).
std::size_t utf8Length(std::string_view text);

} // namespace sheet
