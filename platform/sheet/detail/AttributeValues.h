#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace sheet {

// An attribute's boolean: "1" or "true"; absent is false.
inline bool isTrue(std::optional<std::string_view> v) {
    return v && (*v == "1" || *v == "true");
}

// An attribute's whole number, or `fallback` when it is absent or not a number.
inline long toNumber(std::optional<std::string_view> v, long fallback) {
    if (!v)
        return fallback;
    long n = fallback;
    const std::string_view s = *v;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && end == s.data() + s.size() ? n : fallback;
}

} // namespace sheet
