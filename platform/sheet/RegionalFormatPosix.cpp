#include "sheet/RegionalFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

namespace sheet {

namespace {

// The time pattern without its time zone: a cell's time has none.
std::string withoutTimeZone(std::string pattern) {
    for (const char* zone : {" %Z", "%Z", " %z", "%z"}) {
        for (std::size_t at; (at = pattern.find(zone)) != std::string::npos;)
            pattern.erase(at, std::char_traits<char>::length(zone));
    }
    return pattern;
}

} // namespace

// The environment's formats as the C library's locale gives them (LC_TIME, LC_NUMERIC).
RegionalFormat RegionalFormat::fromEnvironment() {
    RegionalFormat format;
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!locale)
        return format;
    format.shortDate = nl_langinfo_l(D_FMT, locale);
    std::string time = nl_langinfo_l(T_FMT, locale);
    if (time == "%r")
        time = nl_langinfo_l(T_FMT_AMPM, locale);
    format.longTime = withoutTimeZone(time);
    format.decimalSeparator = nl_langinfo_l(RADIXCHAR, locale);
    format.am = nl_langinfo_l(AM_STR, locale);
    format.pm = nl_langinfo_l(PM_STR, locale);
    freelocale(locale);
    if (format.decimalSeparator.empty())
        format.decimalSeparator = ".";
    return format;
}

} // namespace sheet
