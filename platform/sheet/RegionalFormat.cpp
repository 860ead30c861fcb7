/*
 * Expands a strftime-style pattern into text from broken-down date and time parts, taking the AM
 * and PM words from the regional format. The composite directives (%T, %R, %D, %F) expand by
 * calling formatPattern again on their fixed patterns.
 */
#include "sheet/RegionalFormat.h"

#include <cstdio>

namespace sheet {

namespace {

std::string twoDigits(int v) {
    // Values 0 to 99 are built directly; others go through %02d, so -5 gives "-5" and 123 gives
    // "123".
    if (v >= 0 && v <= 99)
        return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

std::string formatPattern(const std::string& pattern, const DateTimeParts& p,
                          const RegionalFormat& format) {
    std::string out;
    out.reserve(2 * pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A '%' at the very end has no directive after it and is copied as it is.
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        const char d = pattern[++i];
        char buf[32];
        switch (d) {
        case 'd':
            out += twoDigits(p.day);
            break;
        case 'e':
            // Space-padded day: 7 gives " 7".
            std::snprintf(buf, sizeof buf, "%2d", p.day);
            out += buf;
            break;
        case 'm':
            out += twoDigits(p.month);
            break;
        case 'Y':
            // Years 0 to 9999 are written as four digits by hand (987 gives "0987"); others use
            // %04d, so -44 gives "-044".
            if (p.year >= 0 && p.year <= 9999) {
                out += static_cast<char>('0' + p.year / 1000);
                out += static_cast<char>('0' + p.year / 100 % 10);
                out += static_cast<char>('0' + p.year / 10 % 10);
                out += static_cast<char>('0' + p.year % 10);
            } else {
                std::snprintf(buf, sizeof buf, "%04d", p.year);
                out += buf;
            }
            break;
        case 'y':
            out += twoDigits(p.year % 100);
            break;
        case 'H':
            out += twoDigits(p.hour);
            break;
        case 'I':
            // Twelve-hour clock: hour 0 gives 12, and 13 gives 01.
            out += twoDigits(p.hour % 12 == 0 ? 12 : p.hour % 12);
            break;
        case 'M':
            out += twoDigits(p.minute);
            break;
        case 'S':
            out += twoDigits(p.second);
            break;
        case 'p':
            out += p.hour < 12 ? format.am : format.pm;
            break;
        case 'T':
            out += formatPattern("%H:%M:%S", p, format);
            break;
        case 'R':
            out += formatPattern("%H:%M", p, format);
            break;
        case 'D':
            out += formatPattern("%m/%d/%y", p, format);
            break;
        case 'F':
            out += formatPattern("%Y-%m-%d", p, format);
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '%':
            out += '%';
            break;
        // An unknown directive is kept as written: "%q" stays "%q".
        default:
            out += '%';
            out += d;
            break;
        }
    }
    return out;
}

} // namespace sheet
