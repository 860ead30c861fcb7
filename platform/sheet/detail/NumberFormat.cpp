/*
 * Decides whether a number format shows dates, times, both or neither, either from a built-in id
 * or by scanning the first section of a format code. classifyFormatCode walks the code once. It
 * skips literals and bracketed parts, sets the date and time flags for unambiguous letters, and
 * records the order of date and time letters. A second pass over that record settles each m as a
 * minute or a month.
 */
#include "detail/NumberFormat.h"

#include <cctype>
#include <string>

namespace sheet {

NumberKind builtInKind(int id) {
    // Any id outside the listed ranges, including negative ids, is Other.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58))
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 32 || id == 33)
        return NumberKind::Time;
    if (id == 22)
        return NumberKind::DateTime;
    return NumberKind::Other;
}

NumberKind classifyFormatCode(std::string_view code) {
    bool date = false;
    bool time = false;
    // The date and time letters in order, to tell minutes from months.
    std::string letters;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == ';')
            break; // only the first section decides
        if (c == '"') {
            const std::size_t close = code.find('"', i + 1);
            // An unterminated quote ends the scan, since everything after it is literal text.
            if (close == std::string_view::npos)
                break;
            i = close;
            continue;
        }
        if (c == '\\' || c == '_' || c == '*') {
            // This increment and the loop's own one step over the escaped, padding or fill
            // character, so in "_)" the ")" is never examined.
            ++i;
            continue;
        }
        if (c == '[') {
            const std::size_t close = code.find(']', i + 1);
            const std::string_view inside = code.substr(
                i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
            if (!inside.empty()) {
                const char first =
                    static_cast<char>(std::tolower(static_cast<unsigned char>(inside.front())));
                // Only a bracket holding one letter repeated (case-insensitively) counts. [hh] and
                // [M] are elapsed times; [h:mm] and [Red] are not.
                bool elapsed = first == 'h' || first == 'm' || first == 's';
                for (char e : inside)
                    elapsed = elapsed && static_cast<char>(
                                             std::tolower(static_cast<unsigned char>(e))) == first;
                if (elapsed) {
                    time = true;
                    // An elapsed minute is recorded as uppercase 'M'. The later pass looks only
                    // for lowercase 'm', so it can never turn this into a month.
                    letters += first == 'm' ? 'M' : first; // an elapsed [m] is minutes
                }
            }
            if (close == std::string_view::npos)
                break;
            i = close;
            continue;
        }
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // This test comes before the letter test so that the m in AM/PM is not read as a month.
        // Only the all-upper and all-lower spellings match. i moves to the token's last character
        // and the loop steps past it.
        if (code.substr(i).size() >= 5 &&
            (code.substr(i, 5) == "AM/PM" || code.substr(i, 5) == "am/pm")) {
            time = true;
            i += 4;
            continue;
        }
        if (code.substr(i).size() >= 3 &&
            (code.substr(i, 3) == "A/P" || code.substr(i, 3) == "a/p")) {
            time = true;
            i += 2;
            continue;
        }
        if (lower == 'y' || lower == 'd' || lower == 'h' || lower == 's' || lower == 'm') {
            // Repeats of a letter collapse into one, so "yyyy-mm-dd" records "ymd" and "h:mm:ss"
            // records "hms".
            if (letters.empty() || letters.back() != lower)
                letters += lower;
            if (lower == 'y' || lower == 'd')
                date = true;
            if (lower == 'h' || lower == 's')
                time = true;
        }
    }
    // Each run of m: minutes when an h comes before it or an s after it, months otherwise.
    for (std::size_t k = 0; k < letters.size(); ++k) {
        if (letters[k] != 'm')
            continue;
        // In "hms" the m follows h, so it is a minute. In "mm:ss" (recorded "ms") it precedes s,
        // so it is also a minute. In "ymd" it is a month, and the code is a date.
        const bool afterHour = k > 0 && (letters[k - 1] == 'h');
        const bool beforeSecond = k + 1 < letters.size() && letters[k + 1] == 's';
        if (!afterHour && !beforeSecond)
            date = true;
    }
    // A code with both, such as "m/d/yyyy h:mm", is DateTime.
    if (date && time)
        return NumberKind::DateTime;
    if (date)
        return NumberKind::Date;
    if (time)
        return NumberKind::Time;
    return NumberKind::Other;
}

} // namespace sheet
