/*
 * Turns a cell's value into the text a grid shows. An invalid or null value gives an empty string.
 * Dates and date-times use the given format, or else the locale's short date (with the long time).
 * Doubles and floats use the locale's decimal separator without grouping, booleans fixed words,
 * and every other type QVariant's own text.
 */
#include "CellText.h"

#include <QDate>
#include <QDateTime>

namespace ui {

QString cellText(const QVariant& value, const QString& format, const QLocale& locale) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return format.isEmpty() ? locale.toString(value.toDate(), QLocale::ShortFormat)
                                : value.toDate().toString(format);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!format.isEmpty())
            return dt.toString(format);
        return locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               locale.toString(dt.time(), QLocale::LongFormat);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        // With 'g' and 15 digits, 1234.5 in a German locale reads "1234,5", and 0.1 stays "0.1"
        // rather than showing its binary tail.
        return plain.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

} // namespace ui
