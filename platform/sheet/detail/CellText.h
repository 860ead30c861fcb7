#pragma once

#include "detail/NumberFormat.h"
#include "sheet/RegionalFormat.h"

#include <optional>
#include <string>
#include <string_view>

namespace sheet {

// A number in general form: up to 15 significant digits, the decimal separator, no grouping;
// exponent form ("1,23456789012346E15", "1E-6") when there are more than 15 digits before the
// decimal separator or the value is below 0.00001.
std::string generalNumberText(double value, const RegionalFormat& format);

// The general form of a number as the file writes it, when that is a plain decimal of at most
// fifteen significant digits, no exponent, no leading or trailing zeros ("461.01", "-0.5",
// "1200", as writers store most numbers): that decimal with the decimal separator, the same
// text as generalNumberText() gives for its value, found without converting it. Nothing for
// any other writing.
std::optional<std::string> generalTextOfDecimal(std::string_view written,
                                                const RegionalFormat& format);

// A number shown through a format of the given kind: a date or date and time from 0 up to
// 31 December 9999 as the short date (then a space and the long time when the time of day is not
// midnight), a time as the long time; anything else, and a date outside that range, in general
// form. Serials count as the spreadsheet counts them: 1 is 1 January 1900, 60 the 29 February
// 1900 that the 1900 system pretends existed (written as such), 61 is 1 March 1900; in the 1904
// system 0 is 1 January 1904.
std::string numberText(double value, NumberKind kind, bool date1904, const RegionalFormat& format);

// A date cell's value as ISO 8601 writes it (t="d": "2021-03-02", "2021-03-02T08:47:12.5",
// "08:47:12"; a time zone is passed over): shown as numberText shows a serial of the same moment
// through a format of `kind` (Date and DateTime alike; Time, or a time alone, as the long time).
// Nothing when the text is no such date or lies outside the years 1 to 9999.
std::optional<std::string> isoDateText(std::string_view iso, NumberKind kind,
                                       const RegionalFormat& format);

// A date cell's ISO 8601 value (as isoDateText reads it) as a serial of the 1900 date system: the
// days since 30 December 1899 and the time of day as a fraction; a time alone as the fraction.
// Nothing for a text that is no such date, or a date before 1900.
std::optional<double> isoDateSerial(std::string_view iso);

// Decodes the _xHHHH_ escapes that the format uses for characters XML cannot carry.
std::string decodeEscapes(std::string_view text);

} // namespace sheet
