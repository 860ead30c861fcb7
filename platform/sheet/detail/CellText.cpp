#include "detail/CellText.h"

#include "detail/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sheet {

namespace {

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm), proleptic Gregorian.
void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Days since 1970-01-01 of a civil date (the same algorithm, the other way).
long long daysFromCivil(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    return m == 2 && leap ? 29 : days[m - 1];
}

// The time of day `ms` milliseconds after midnight, in whole seconds as the time format shows
// them; `days` moves on by one when the milliseconds, rounded, made a whole day.
DateTimeParts timeOfDay(long long& days, long long& ms) {
    if (ms >= 86400000LL) {
        days += 1;
        ms -= 86400000LL;
    }
    DateTimeParts parts;
    const long long seconds = ms / 1000;
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    return parts;
}

// The short date, then the long time when the time of day is not midnight.
std::string dateText(const DateTimeParts& parts, long long ms, const RegionalFormat& format) {
    std::string text = formatPattern(format.shortDate, parts, format);
    if (ms != 0)
        text += ' ' + formatPattern(format.longTime, parts, format);
    return text;
}

// Days from 1970-01-01 to 1899-12-30 and to 1904-01-01.
constexpr long long epoch1899 = -25569;
constexpr long long epoch1904 = -24107;
// The last serial of 31 December 9999 in each system, plus one.
constexpr double end1900 = 2958466.0;
constexpr double end1904 = 2958466.0 - 1462.0;

} // namespace

std::string generalNumberText(double value, const RegionalFormat& format) {
    if (value == 0.0)
        return "0";
    // [-]d.dddddddddddddde[+-]xx: fifteen significant digits, correctly rounded. The shortest
    // form that reads back as the value is much cheaper to find, and when it has at most fifteen
    // digits it is that rounding: a double's spacing is far below half of the fifteenth digit.
    char buf[64];
    const char* end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    const char* mantissaEnd = std::find(static_cast<const char*>(buf), end, 'e');
    const auto mantissaDigits = std::count_if(static_cast<const char*>(buf), mantissaEnd,
                                              [](char c) { return c >= '0' && c <= '9'; });
    if (mantissaDigits > 15)
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr;
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    const char* e = std::find(p, end, 'e');
    char digits[24];
    std::size_t n = 0;
    digits[n++] = p[0];
    for (const char* q = p + 2; q < e; ++q)
        digits[n++] = *q;
    while (n > 1 && digits[n - 1] == '0')
        --n;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);

    const std::string& separator = format.decimalSeparator;
    std::string out;
    out.reserve(24 + separator.size());
    if (negative)
        out += '-';
    if (exponent >= 15 || exponent < -5) {
        out += digits[0];
        if (n > 1) {
            out += separator;
            out.append(digits + 1, n - 1);
        }
        char exponentText[8];
        out += 'E';
        out.append(exponentText,
                   std::to_chars(exponentText, exponentText + sizeof exponentText, exponent).ptr);
    } else if (exponent < 0) {
        out += '0';
        out += separator;
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits, n);
    } else if (const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
               n <= integerDigits) {
        out.append(digits, n);
        out.append(integerDigits - n, '0');
    } else {
        out.append(digits, integerDigits);
        out += separator;
        out.append(digits + integerDigits, n - integerDigits);
    }
    return out;
}

std::optional<std::string> generalTextOfDecimal(std::string_view written,
                                                const RegionalFormat& format) {
    // A decimal of at most fifteen significant digits reads as a double whose shortest form is
    // that decimal (a double's spacing is far below the fifteenth digit), so the general form
    // is the decimal itself, as long as it needs no exponent (from 0.00001 to below 1E15).
    std::size_t i = 0;
    const bool negative = i < written.size() && written[i] == '-';
    if (negative)
        ++i;
    const std::size_t integerBegin = i;
    while (i < written.size() && written[i] >= '0' && written[i] <= '9')
        ++i;
    const std::size_t integerDigits = i - integerBegin;
    if (integerDigits == 0 || (integerDigits > 1 && written[integerBegin] == '0'))
        return std::nullopt;
    std::size_t point = written.size();
    std::size_t fractionDigits = 0;
    if (i < written.size() && written[i] == '.') {
        point = i++;
        while (i < written.size() && written[i] >= '0' && written[i] <= '9')
            ++i;
        fractionDigits = i - point - 1;
        if (fractionDigits == 0 || written[i - 1] == '0')
            return std::nullopt;
    }
    if (i != written.size())
        return std::nullopt;
    std::size_t significant = integerDigits + fractionDigits;
    if (written[integerBegin] == '0') {
        if (fractionDigits == 0)
            return negative ? std::nullopt
                            : std::optional<std::string>("0"); // "-0" is 0: left to the conversion
        // 0.000ddd: the leading zeros are no significant digits, and more than four of them
        // would call for the exponent form.
        std::size_t zeros = 0;
        while (written[point + 1 + zeros] == '0')
            ++zeros;
        if (zeros > 4)
            return std::nullopt;
        significant = fractionDigits - zeros;
    }
    if (significant > 15)
        return std::nullopt;
    std::string out;
    out.reserve(written.size() + format.decimalSeparator.size());
    out.append(written.substr(0, point));
    if (point != written.size()) {
        out += format.decimalSeparator;
        out.append(written.substr(point + 1));
    }
    return out;
}

std::string numberText(double value, NumberKind kind, bool date1904, const RegionalFormat& format) {
    if (kind == NumberKind::Other || !std::isfinite(value))
        return generalNumberText(value, format);
    const double end = date1904 ? end1904 : end1900;
    if (kind != NumberKind::Time && (value < 0.0 || value >= end))
        return generalNumberText(value, format);

    // Round to the millisecond, then show whole seconds, as the time format does.
    const double whole = std::floor(value);
    long long ms = std::llround((value - whole) * 86400000.0);
    long long serial = static_cast<long long>(whole);
    DateTimeParts parts = timeOfDay(serial, ms);
    if (kind == NumberKind::Time)
        return formatPattern(format.longTime, parts, format);

    if (!date1904 && serial == 60) {
        parts.year = 1900; // the day the 1900 system counts but the calendar never had
        parts.month = 2;
        parts.day = 29;
    } else {
        // Before the false leap day the 1900 system is a day ahead of a plain count.
        const long long fromEpoch =
            date1904 ? epoch1904 + serial : epoch1899 + serial + (serial < 60 ? 1 : 0);
        civilFromDays(fromEpoch, parts.year, parts.month, parts.day);
    }
    return dateText(parts, ms, format);
}

namespace {

// Reads `count` digits at `at`, moving past them.
bool digits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const char c = text[at + k];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

bool literal(std::string_view text, std::size_t& at, char c) {
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

} // namespace

namespace {

// An ISO 8601 date, date and time, or time, as days since 1970-01-01 and milliseconds of the day.
struct IsoMoment {
    bool hasDate = false;
    long long days = 0;
    long long ms = 0;
};

std::optional<IsoMoment> parseIso(std::string_view iso) {
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const bool hasDate = iso.size() >= 10 && iso[4] == '-';
    if (hasDate) {
        if (!digits(iso, at, 4, year) || !literal(iso, at, '-') || !digits(iso, at, 2, month) ||
            !literal(iso, at, '-') || !digits(iso, at, 2, day) || year < 1 || month < 1 ||
            month > 12 || day < 1 || day > daysInMonth(year, month))
            return std::nullopt;
    }
    long long ms = 0;
    if (!hasDate || literal(iso, at, 'T')) {
        if (!digits(iso, at, 2, hour) || !literal(iso, at, ':') || !digits(iso, at, 2, minute) ||
            hour > 23 || minute > 59)
            return std::nullopt;
        double seconds = 0;
        if (literal(iso, at, ':')) {
            if (!digits(iso, at, 2, second) || second > 59)
                return std::nullopt;
            seconds = second;
            if (literal(iso, at, '.')) {
                double scale = 0.1;
                const std::size_t from = at;
                for (; at < iso.size() && iso[at] >= '0' && iso[at] <= '9'; ++at, scale /= 10)
                    seconds += (iso[at] - '0') * scale;
                if (at == from)
                    return std::nullopt;
            }
        }
        // Rounded to the millisecond, as a serial's time of day is.
        ms = (hour * 3600LL + minute * 60LL) * 1000 + std::llround(seconds * 1000.0);
    }
    // A time zone says where the moment was written; the cell shows it as written.
    if (!literal(iso, at, 'Z') && (literal(iso, at, '+') || literal(iso, at, '-'))) {
        int zone = 0;
        if (!digits(iso, at, 2, zone))
            return std::nullopt;
        literal(iso, at, ':');
        if (!digits(iso, at, 2, zone))
            return std::nullopt;
    }
    if (at != iso.size())
        return std::nullopt;
    return IsoMoment{hasDate, hasDate ? daysFromCivil(year, month, day) : 0, ms};
}

} // namespace

std::optional<std::string> isoDateText(std::string_view iso, NumberKind kind,
                                       const RegionalFormat& format) {
    const std::optional<IsoMoment> moment = parseIso(iso);
    if (!moment)
        return std::nullopt;
    long long days = moment->days;
    long long ms = moment->ms;
    DateTimeParts parts = timeOfDay(days, ms);
    if (kind == NumberKind::Time || !moment->hasDate)
        return formatPattern(format.longTime, parts, format);
    civilFromDays(days, parts.year, parts.month, parts.day);
    if (parts.year > 9999)
        return std::nullopt;
    return dateText(parts, ms, format);
}

std::optional<double> isoDateSerial(std::string_view iso) {
    const std::optional<IsoMoment> moment = parseIso(iso);
    if (!moment)
        return std::nullopt;
    const double time = static_cast<double>(moment->ms) / 86'400'000.0;
    if (!moment->hasDate)
        return time;
    // 1970-01-01 is serial 25569; before 1 March 1900 the serials count one day less, the
    // spreadsheet's 29 February 1900 aside. No serial before 1900.
    long long serial = moment->days + 25569;
    if (serial < 61)
        --serial;
    if (serial < 1)
        return std::nullopt;
    return static_cast<double>(serial) + time;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

namespace {

// The code unit of the _xHHHH_ escape at `i`, or -1 when there is none.
int escapeAt(std::string_view text, std::size_t i) {
    if (!(text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_'))
        return -1;
    int value = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        const int h = hexValue(text[i + k]);
        if (h < 0)
            return -1;
        value = value * 16 + h;
    }
    return value;
}

} // namespace

std::string decodeEscapes(std::string_view text) {
    if (text.find("_x") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int value = escapeAt(text, i);
        if (value < 0) {
            out += text[i];
            continue;
        }
        i += 6;
        // A character beyond the first 65,536 is written as its two UTF-16 halves, each escaped.
        if (value >= 0xD800 && value <= 0xDBFF && i + 1 < text.size()) {
            const int low = escapeAt(text, i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, static_cast<char32_t>(0x10000 + ((value - 0xD800) << 10) +
                                                      (low - 0xDC00)));
                i += 7;
                continue;
            }
        }
        // A lone surrogate is no character: the replacement character stands for it.
        appendUtf8(out,
                   value >= 0xD800 && value <= 0xDFFF ? U'\uFFFD' : static_cast<char32_t>(value));
    }
    return out;
}

} // namespace sheet
