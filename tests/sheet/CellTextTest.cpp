/*
 * Tests how cell values become display text under a regional format: general number text with
 * fifteen significant digits and an exponent form, a plain decimal shown as written, serial and
 * ISO 8601 dates and times, and `_xHHHH_` escapes. Most cases use `ro`, whose decimal separator is
 * a comma and whose dates run day.month.year. A few tests build their own format to check the
 * separator, the AM/PM marks and composite patterns. Parameterized suites hold the case tables.
 * Two tests compare against `std::to_chars` on random values, which covers scales a table cannot.
 */
#include "detail/CellText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace {

// Used by every test here, so each expected text shows ',' where a decimal point would be, and
// dates read day first.
const sheet::RegionalFormat ro{"%d.%m.%Y", "%H:%M:%S", ",", "AM", "PM"};

// One value and the exact text `generalNumberText` must give for it under `ro`.
struct GeneralCase {
    double value;
    const char* text;
};

class GeneralNumber : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(GeneralNumber, FifteenDigitsThenExponentForm) {
    EXPECT_EQ(sheet::generalNumberText(GetParam().value, ro), GetParam().text);
}

// 0.1 + 0.2 is 0.30000000000000004, which has seventeen digits, so rounding to fifteen gives
// "0,3". 1e15 has sixteen digits and so takes the exponent form. Small values stay plain down to
// 0.00001 (and 0.000012345) but switch to the exponent form at 0.0000099. The last value rounds to
// "0,123456789012346".
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralNumber,
    ::testing::Values(GeneralCase{0, "0"}, GeneralCase{1, "1"}, GeneralCase{-1, "-1"},
                      GeneralCase{2.5, "2,5"}, GeneralCase{0.1 + 0.2, "0,3"},
                      GeneralCase{1234567.89, "1234567,89"}, GeneralCase{-250.75, "-250,75"},
                      GeneralCase{123456789012345.0, "123456789012345"},
                      GeneralCase{999999999999999.0, "999999999999999"},
                      // 16 digits: exponent form, rounded to 15 significant digits
                      GeneralCase{1234567890123456.0, "1,23456789012346E15"},
                      GeneralCase{1e15, "1E15"}, GeneralCase{-4.5e20, "-4,5E20"},
                      GeneralCase{0.00001, "0,00001"}, GeneralCase{0.000012345, "0,000012345"},
                      GeneralCase{0.0000099, "9,9E-6"}, GeneralCase{-1.5e-7, "-1,5E-7"},
                      GeneralCase{1e308, "1E308"}, GeneralCase{100, "100"},
                      GeneralCase{0.123456789012345678, "0,123456789012346"}));

// The text takes the shortest form that reads back as the value when it has at most fifteen
// digits, in place of rounding to fifteen digits: the two must agree for every such value. Checked
// on values of few digits at every scale, and on random bit patterns.
TEST(GeneralNumber, TheShortestFormOfFewDigitsIsTheFifteenDigitRounding) {
    // Reduces a scientific `to_chars` text to its significant digits plus the exponent, so two
    // texts match when both agree on digits and scale. The sign and the decimal point are skipped.
    // For example, "1.2300e+05" gives "12300", then "123" after trimming, then "123e+05".
    const auto digitsOf = [](const char* begin, const char* end) {
        std::string digits;
        const char* e = std::find(begin, end, 'e');
        for (const char* p = begin; p < e; ++p) {
            if (*p >= '0' && *p <= '9')
                digits += *p;
        }
        // Keeps at least one digit, so zero stays "0" and is not emptied.
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        return digits + std::string(e, end);
    };
    // A fixed seed makes any failing value repeat on every run.
    std::mt19937_64 random(15);
    int compared = 0;
    for (int i = 0; i < 400000; ++i) {
        double value = 0;
        // Even turns use raw bit patterns, which reach subnormals and the extreme exponents;
        // infinities and NaNs have no text to compare, so they are skipped.
        if (i % 2 == 0) {
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                continue;
        } else {
            // Up to fifteen digits, scaled by a power of ten.
            const auto mantissa = static_cast<double>(random() % 1000000000000000ull);
            // The mantissa is below 10^15, so it has at most fifteen digits, and `% 60 - 40`
            // scales it by 10^-40 through 10^19.
            value = mantissa * std::pow(10.0, static_cast<int>(random() % 60) - 40);
        }
        char shortest[64], rounded[64];
        // With no precision given, the scientific form is the shortest text that reads back as the
        // same double.
        const char* shortestEnd =
            std::to_chars(shortest, shortest + 64, value, std::chars_format::scientific).ptr;
        const std::string s = digitsOf(shortest, shortestEnd);
        // Only digits come before 'e', so the position of 'e' is the digit count: "123e+05" gives
        // 3. Values needing sixteen or seventeen digits are left out.
        if (s.find('e') > 15)
            continue; // sixteen or seventeen digits: the text rounds instead
        const char* roundedEnd =
            std::to_chars(rounded, rounded + 64, value, std::chars_format::scientific, 14).ptr;
        ASSERT_EQ(s, digitsOf(rounded, roundedEnd)) << value;
        ++compared;
    }
    // Odd turns alone give 200000 values, and most of them compare; the bound makes sure the skip
    // above does not hide nearly all cases.
    EXPECT_GT(compared, 150000);
}

// A plain decimal as the file writes it is shown without converting it: only where that gives
// exactly what the conversion gives, and for the forms writers use.
TEST(GeneralNumber, APlainDecimalIsShownAsWritten) {
    // Each written decimal paired with its shown text. A nullptr means `generalTextOfDecimal` must
    // give nullopt, which leaves the value to the number conversion.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},
        {"5", "5"},
        {"-5", "-5"},
        {"461.01", "461,01"},
        {"-0.5", "-0,5"},
        {"1200", "1200"},
        {"0.00001", "0,00001"},
        {"0.000012345", "0,000012345"},
        {"999999999999999", "999999999999999"},
        {"0.123456789012345", "0,123456789012345"},
        {"12345678.1234567", "12345678,1234567"},
        // Left to the conversion: exponents, sixteen digits or more, zeros a writer would not
        // write, and what is no number at all.
        {"-0", nullptr},
        {"0.000001", nullptr},
        {"1000000000000000", nullptr},
        {"1234567890123456", nullptr},
        {"0.1234567890123456", nullptr},
        {"1E3", nullptr},
        {"1e-7", nullptr},
        {"007", nullptr},
        {"-07", nullptr},
        {"1.50", nullptr},
        {"1.", nullptr},
        {".5", nullptr},
        {"+1", nullptr},
        {"", nullptr},
        {"-", nullptr},
        {"1,5", nullptr},
        {"1.2.3", nullptr},
        {" 1", nullptr},
        {"0x10", nullptr},
        {"inf", nullptr},
    };
    for (const auto& [written, text] : cases) {
        const auto shown = sheet::generalTextOfDecimal(written, ro);
        if (text) {
            EXPECT_EQ(shown, std::optional<std::string>(text)) << written;
        } else {
            EXPECT_EQ(shown, std::nullopt) << written;
        }
    }
    // Random decimals of one to fifteen significant digits at every scale the plain form covers,
    // written as a writer writes them: shown, and as the conversion shows them.
    std::mt19937_64 random(16);
    // Each written decimal must give a shown text, and that text must be identical to converting
    // its parsed double.
    for (int i = 0; i < 100000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 15);
        // The first digit is 1–9, so there is no leading zero. Trailing zeros are cut so the
        // mantissa holds only significant digits; zeros needed for the scale are added back below.
        std::string mantissa = std::to_string(1 + random() % 9);
        for (int d = 1; d < digits; ++d)
            mantissa += static_cast<char>('0' + random() % 10);
        while (mantissa.size() > 1 && mantissa.back() == '0')
            mantissa.pop_back();
        // For example, mantissa "123" is written as "0.0123" at -2, "12.3" at 1 and "12300" at 4.
        const int exponent = static_cast<int>(random() % 20) - 5; // of the first digit, -5 to 14
        std::string written;
        if (exponent < 0) {
            // The first digit sits -exponent places after the point, so -exponent-1 zeros come
            // before it.
            written = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
        } else if (static_cast<std::size_t>(exponent) + 1 >= mantissa.size()) {
            written = mantissa +
                      std::string(static_cast<std::size_t>(exponent) + 1 - mantissa.size(), '0');
        } else {
            written = mantissa.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
                      mantissa.substr(static_cast<std::size_t>(exponent) + 1);
        }
        if (random() % 2)
            written = "-" + written;
        double value = 0;
        // Parses the written text as the file's value would be read, to get the double the
        // conversion is given.
        std::from_chars(written.data(), written.data() + written.size(), value);
        const auto shown = sheet::generalTextOfDecimal(written, ro);
        ASSERT_TRUE(shown.has_value()) << written;
        ASSERT_EQ(*shown, sheet::generalNumberText(value, ro)) << written;
    }
}

// The separator applies to the exponent form as well as to plain decimals.
TEST(GeneralNumber, UsesTheGivenDecimalSeparator) {
    sheet::RegionalFormat us = ro;
    us.decimalSeparator = ".";
    EXPECT_EQ(sheet::generalNumberText(2.5, us), "2.5");
    EXPECT_EQ(sheet::generalNumberText(1234567890123456.0, us), "1.23456789012346E15");
}

// A serial day number and its kind, read in the 1900 or the 1904 system, with the text expected
// under `ro`.
struct DateCase {
    double serial;
    sheet::NumberKind kind;
    bool date1904;
    const char* text;
};

class SerialDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(SerialDates, CountAsTheSpreadsheetCounts) {
    const DateCase& c = GetParam();
    EXPECT_EQ(sheet::numberText(c.serial, c.kind, c.date1904, ro), c.text) << c.serial;
}

using K = sheet::NumberKind;

// A fraction adds the time even for `K::Date`, and a whole serial shows no time even for
// `K::DateTime`. 46000.000011574 is about 1/86400 of a day past midnight, so it shows one second.
// Serials past 2958465.999988426 and negative serials are shown as plain numbers. The 1904 system
// is 1462 days behind the 1900 one: 46000 − 44538 = 1462. A `K::Time` value shows only the time of
// day, and 0.999999999 rounds up to the next midnight.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialDates,
    ::testing::Values(
        DateCase{1, K::Date, false, "01.01.1900"}, DateCase{59, K::Date, false, "28.02.1900"},
        // the day the 1900 system counts but the calendar never had
        DateCase{60, K::Date, false, "29.02.1900"}, DateCase{61, K::Date, false, "01.03.1900"},
        DateCase{0, K::Date, false, "31.12.1899"}, DateCase{46000, K::Date, false, "09.12.2025"},
        DateCase{46000.5, K::DateTime, false, "09.12.2025 12:00:00"},
        DateCase{46000.5, K::Date, false, "09.12.2025 12:00:00"},
        DateCase{46000, K::DateTime, false, "09.12.2025"},
        DateCase{46000.000011574, K::Date, false, "09.12.2025 00:00:01"},
        DateCase{2958465.999988426, K::Date, false, "31.12.9999 23:59:59"},
        DateCase{2958466, K::Date, false, "2958466"}, DateCase{-1, K::Date, false, "-1"},
        DateCase{0, K::Date, true, "01.01.1904"}, DateCase{44538, K::Date, true, "09.12.2025"},
        DateCase{0.75, K::Time, false, "18:00:00"}, DateCase{1.25, K::Time, false, "06:00:00"},
        DateCase{0.999999999, K::Time, false, "00:00:00"},
        DateCase{12.5, K::Other, false, "12,5"}));

// An ISO 8601 text and its kind; the expected text is nullptr when no date may be read.
struct IsoCase {
    const char* iso;
    sheet::NumberKind kind;
    const char* text; // nullptr: no date
};

class IsoDates : public ::testing::TestWithParam<IsoCase> {};

// A date cell written in ISO 8601 shows as a serial of the same moment would.
TEST_P(IsoDates, ShowAsTheSerialOfTheSameMoment) {
    const IsoCase& c = GetParam();
    const std::optional<std::string> text = sheet::isoDateText(c.iso, c.kind, ro);
    if (c.text)
        EXPECT_EQ(text, std::optional<std::string>(c.text)) << c.iso;
    else
        EXPECT_EQ(text, std::nullopt) << c.iso;
}

// Fractions of a second round to the nearest second: .4999 goes down and .9996 goes up. At
// 23:59:59.9996 the rounding carries into the next day, which then shows without a time. A zone
// suffix does not shift the shown time. Dates before 1900 are still shown. A time alone is read
// even for `K::Other`. Impossible dates, hour 24, a space instead of 'T', a dangling point, year
// 0000, a bare number and the empty text are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsoDates,
    ::testing::Values(
        IsoCase{"2021-03-02T08:47:12", K::DateTime, "02.03.2021 08:47:12"},
        IsoCase{"2017-03-16", K::Date, "16.03.2017"},
        IsoCase{"2017-03-16T00:00:00", K::Date, "16.03.2017"},
        IsoCase{"2017-03-16T00:00:00.0004Z", K::Date, "16.03.2017"},
        IsoCase{"2021-03-02T08:47:12.4999", K::DateTime, "02.03.2021 08:47:12"},
        IsoCase{"2021-03-02T08:47:12.9996+02:00", K::DateTime, "02.03.2021 08:47:13"},
        IsoCase{"2021-12-31T23:59:59.9996", K::DateTime, "01.01.2022"},
        IsoCase{"1900-02-28T12:00", K::Date, "28.02.1900 12:00:00"},
        IsoCase{"1850-07-01", K::Date, "01.07.1850"}, IsoCase{"2024-02-29", K::Date, "29.02.2024"},
        IsoCase{"2021-03-02T08:47:12", K::Time, "08:47:12"}, IsoCase{"08:47", K::Other, "08:47:00"},
        IsoCase{"2023-02-29", K::Date, nullptr}, IsoCase{"2021-13-01", K::Date, nullptr},
        IsoCase{"2021-03-02T24:00:00", K::Date, nullptr},
        IsoCase{"2021-03-02 08:47", K::Date, nullptr},
        IsoCase{"2021-03-02T08:47:12.", K::Date, nullptr}, IsoCase{"0000-01-01", K::Date, nullptr},
        IsoCase{"40582", K::Date, nullptr}, IsoCase{"", K::Date, nullptr}));

// An escaped text from the file and the UTF-8 bytes it must decode to.
struct EscapeCase {
    const char* written;
    const char* decoded;
};

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, DecodeToCharacters) {
    EXPECT_EQ(sheet::decodeEscapes(GetParam().written), GetParam().decoded);
}

// Hex digits are read in either case. A high half followed by a low half joins into one four-byte
// character. Each lone or misordered half becomes the same three-byte sequence. An escape with a
// non-hex digit stays as literal text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Escapes,
    ::testing::Values(EscapeCase{"tab_x0009_here", "tab\there"},
                      // A character beyond the first 65,536: its two UTF-16 halves, each escaped.
                      EscapeCase{"_xD801__xDC05_", "\xF0\x90\x90\x85"},
                      EscapeCase{"a_xd83d__xde00_b", "a\xF0\x9F\x98\x80"
                                                     "b"},
                      // Halves alone, or in the wrong order, are no character.
                      EscapeCase{"_xD801_", "\xEF\xBF\xBD"},
                      EscapeCase{"_xDC05__xD801_", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                      EscapeCase{"_xD801__x0041_", "\xEF\xBF\xBD"
                                                   "A"},
                      EscapeCase{"_xD801_x_xDC05_", "\xEF\xBF\xBDx\xEF\xBF\xBD"},
                      EscapeCase{"_xD801__xDC0G_", "\xEF\xBF\xBD_xDC0G_"}));

// With `%I` and `%p` the clock runs 12 hours, so midnight shows "12:00:00 AM". Patterns like `%F`
// and `%T`, which expand to whole dates and times, work as well as single fields.
TEST(RegionalFormat, PatternsAndAmPm) {
    sheet::RegionalFormat us{"%m/%d/%Y", "%I:%M:%S %p", ".", "AM", "PM"};
    EXPECT_EQ(sheet::numberText(46000.75, K::Date, false, us), "12/09/2025 06:00:00 PM");
    EXPECT_EQ(sheet::numberText(0.0, K::Time, false, us), "12:00:00 AM");
    sheet::RegionalFormat composite{"%F", "%T", ".", "AM", "PM"};
    EXPECT_EQ(sheet::numberText(46000.25, K::DateTime, false, composite), "2025-12-09 06:00:00");
}

} // namespace
