/*
 * Builds typed query parameters and writes them in the text form libpq sends. Each factory tags a
 * value with its kind. fromVariant converts an arbitrary QVariant to the requested kind, and
 * throws DbError when it cannot. toPgText writes a non-null value in the server's text form; a
 * null gives nullopt, which PgConnection::send turns into a null parameter pointer.
 */
#include "db/ParamValue.h"

#include "db/DbError.h"
#include "db/PgText.h"

namespace db {

ParamValue::ParamValue(FieldKind kind, QVariant value)
    : m_kind(kind)
    , m_value(std::move(value)) {}

ParamValue ParamValue::text(const QString& value) {
    return {FieldKind::Text, value};
}
ParamValue ParamValue::longText(const QString& value) {
    return {FieldKind::LongText, value};
}

ParamValue ParamValue::longTextUtf8(QByteArray utf8) {
    // Held as the bytes (a QVariant shares them), never as a QString copy of the text.
    ParamValue v(FieldKind::LongText, QVariant(std::move(utf8)));
    // The flag sends toPgText through a UTF-8 decode; PgConnection::send takes the bytes directly
    // through utf8().
    v.m_utf8 = true;
    return v;
}
ParamValue ParamValue::integer(qint64 value) {
    return {FieldKind::Integer, value};
}
ParamValue ParamValue::floating(double value) {
    return {FieldKind::Float, value};
}
ParamValue ParamValue::boolean(bool value) {
    return {FieldKind::Boolean, value};
}
ParamValue ParamValue::null(FieldKind kind) {
    return {kind, QVariant()};
}

ParamValue ParamValue::date(const QDate& value) {
    // An invalid date is sent as a SQL null of date kind, so it never reaches the server as text
    // that fails to parse.
    return value.isValid() ? ParamValue(FieldKind::Date, value) : null(FieldKind::Date);
}

ParamValue ParamValue::dateTime(const QDateTime& value) {
    return value.isValid() ? ParamValue(FieldKind::DateTime, value) : null(FieldKind::DateTime);
}

ParamValue ParamValue::fromVariant(FieldKind kind, const QVariant& value, const QString& what) {
    // Both an invalid and a null QVariant become a null of the requested kind.
    if (!value.isValid() || value.isNull())
        return null(kind);
    // The lambda only builds the error; each branch throws it, so the message quotes the value's
    // text and the caller's label.
    const auto fail = [&]() {
        return DbError(QStringLiteral("The value \"%1\" of %2 is not a valid %3.")
                           .arg(value.toString(), what, fieldKindName(kind)));
    };
    bool ok = true;
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::LongText:
        // Any variant is taken by its text, e.g. the number 12 becomes "12".
        return {kind, value.toString()};
    case FieldKind::Boolean:
        if (value.typeId() == QMetaType::Bool)
            return boolean(value.toBool());
        {
            // Text forms are trimmed and lower-cased first, so " TRUE " gives true, while "yes" or
            // "2" throws.
            const QString t = value.toString().trimmed().toLower();
            if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1"))
                return boolean(true);
            if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0"))
                return boolean(false);
        }
        throw fail();
    case FieldKind::Integer: {
        const qint64 v = value.toLongLong(&ok);
        // Text that does not convert, such as "abc", fails here.
        if (!ok)
            throw fail();
        return integer(v);
    }
    case FieldKind::Float: {
        const double v = value.toDouble(&ok);
        if (!ok)
            throw fail();
        return floating(v);
    }
    case FieldKind::Date:
        // An invalid QDate goes on to the text parse instead of becoming null.
        if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
            return date(value.toDate());
        if (const auto d = dateFromPg(value.toString()))
            return date(*d);
        throw fail();
    case FieldKind::DateTime:
        if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
            return dateTime(value.toDateTime());
        if (const auto d = dateTimeFromPg(value.toString()))
            return dateTime(*d);
        throw fail();
    }
    // Reached only for a kind outside the listed cases.
    throw fail();
}

std::optional<QString> ParamValue::toPgText() const {
    if (isNull())
        return std::nullopt;
    // Checked before the kind, since the variant holds bytes and not a string.
    if (m_utf8)
        return QString::fromUtf8(m_value.toByteArray());
    switch (m_kind) {
    case FieldKind::Text:
    case FieldKind::LongText:
        return m_value.toString();
    case FieldKind::Boolean:
        // Written as "t" or "f", the same form FieldValue::asBoolean reads back.
        return m_value.toBool() ? QStringLiteral("t") : QStringLiteral("f");
    case FieldKind::Integer:
        return QString::number(m_value.toLongLong());
    case FieldKind::Float:
        return floatToPg(m_value.toDouble());
    case FieldKind::Date:
        return dateToPg(m_value.toDate());
    case FieldKind::DateTime:
        return dateTimeToPg(m_value.toDateTime());
    }
    return std::nullopt;
}

} // namespace db
