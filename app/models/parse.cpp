/*
 * Reads loosely typed JSON values as integers, booleans, dates and maps, answering none, false or
 * an empty list when a value does not fit. JsonScalar::of reduces a QJsonValue to a type and its
 * value, and the QJsonValue overloads pass through it, so both kinds of input follow the same
 * rules. Dates are tried against one common form before QDateTime::fromString, and keep their
 * written zone until parseDateTime or inLocalTime converts them.
 */
#include "models/parse.h"

#include <QJsonArray>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace tamiro {

// Both kinds of number answer true to isDouble(); the variant type tells the ones Qt holds as
// 64-bit integers, which can be read without rounding through a double.
bool isJsonInteger(const QJsonValue &value)
{
    return value.isDouble() && value.toVariant().userType() == QMetaType::LongLong;
}

// Takes decimal digits with an optional sign and outer spaces: " -42 " gives -42, while "4.2", "1
// 000" and a lone "+" give none.
std::optional<qint64> parseIntegerText(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == u'+' || text.front() == u'-') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate as a negative number so that the 64-bit minimum is representable.
    qint64 result = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        const int digit = u - u'0';
        // Tests before multiplying, as signed overflow is undefined. With -922337203685477580 so
        // far, a digit 8 passes and lands exactly on the minimum; for a 9 the bound becomes
        // -922337203685477579 and the text is refused.
        if (result < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        result = result * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "9223372036854775808" without a minus is
        // refused instead of being negated.
        if (result == std::numeric_limits<qint64>::min())
            return std::nullopt;
        result = -result;
    }
    return result;
}

JsonScalar JsonScalar::of(const QJsonValue &value)
{
    JsonScalar scalar;
    switch (value.type()) {
    case QJsonValue::Null:
        scalar.type = Type::Null;
        break;
    case QJsonValue::Bool:
        scalar.type = Type::Bool;
        scalar.boolean = value.toBool();
        break;
    case QJsonValue::Double:
        if (isJsonInteger(value)) {
            scalar.type = Type::Integer;
            scalar.integer = value.toInteger();
        } else {
            scalar.type = Type::Double;
        }
        // Set for integers as well, because parseBool looks at number for both numeric types.
        scalar.number = value.toDouble();
        break;
    case QJsonValue::String:
        scalar.type = Type::String;
        scalar.text = value.toString();
        break;
    // Arrays and objects pass on their type alone, which is enough for the parsers to refuse them.
    case QJsonValue::Array:
        scalar.type = Type::Array;
        break;
    case QJsonValue::Object:
        scalar.type = Type::Object;
        break;
    case QJsonValue::Undefined:
        break;
    }
    return scalar;
}

std::optional<qint64> parseInt(const QJsonValue &value)
{
    return parseInt(JsonScalar::of(value));
}

std::optional<qint64> parseInt(const JsonScalar &value)
{
    switch (value.type) {
    case JsonScalar::Type::Integer:
        return value.integer;
    case JsonScalar::Type::Double: {
        // Cuts toward zero: 3.9 gives 3 and -3.9 gives -3. The range test below is written as a
        // negation so that NaN, which fails every comparison, is refused before the cast.
        const double d = std::trunc(value.number);
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    case JsonScalar::Type::String:
        return parseIntegerText(value.text);
    default:
        return std::nullopt;
    }
}

bool parseBool(const QJsonValue &value)
{
    return parseBool(JsonScalar::of(value));
}

bool parseBool(const JsonScalar &value)
{
    switch (value.type) {
    case JsonScalar::Type::Bool:
        return value.boolean;
    case JsonScalar::Type::Integer:
    case JsonScalar::Type::Double:
        // Any number but zero is true, so 0.5 is true here although parseInt makes it 0.
        return value.number != 0.0;
    case JsonScalar::Type::String:
        // The text is not trimmed: "YES" is true, but " true", "on" and "2" are false.
        return value.text.compare(u"true", Qt::CaseInsensitive) == 0 || value.text == u"1" ||
               value.text.compare(u"yes", Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

namespace {

// The value of count decimal digits at text[from], or -1 when one of them is not a digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int result = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        result = result * 10 + (c - u'0');
    }
    return result;
}

// The form the service sends, "2026-12-14T00:30:00.000000Z" (or with a "+09:00" offset),
// read directly: QDateTime::fromString costs more than the rest of a message together. Any
// text that is not plainly of that form and plainly valid is left to QDateTime::fromString
// (none), so this decides nothing that function would decide otherwise.
std::optional<QDateTime> parseCommonIsoForm(QStringView text)
{
    constexpr qsizetype kSecondsEnd = 19; // "yyyy-MM-ddTHH:mm:ss"
    // The length is tested first, which keeps the index accesses in bounds. It asks for one
    // character past the seconds, so text[pos] exists below and a text without a zone goes to
    // QDateTime::fromString.
    if (text.size() < kSecondsEnd + 1 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    // Hour 24 and leap seconds have rules of their own.
    if (year < 1 || month < 0 || day < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    // Month and day were only checked for being digits; QDate refuses the rest, such as month 13
    // or 30 February.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    qsizetype pos = kSecondsEnd;
    int msec = 0;
    if (text[pos] == u'.') {
        const qsizetype fractionStart = ++pos;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9')
            ++pos;
        const qsizetype digits = pos - fractionStart;
        if (digits == 0)
            return std::nullopt;
        // As QDateTime reads it: the first four digits, rounded half up to milliseconds. A
        // fraction that rounds up to the next second is left to it.
        int tenThousandths = digitsAt(text, fractionStart, std::min<qsizetype>(digits, 4));
        // Scales a short fraction up to four digits: ".5" becomes 5000 and then 500 ms. A full
        // ".1235" rounds to 124 ms, and ".9995" reaches 1000 and is left to QDateTime.
        for (qsizetype i = digits; i < 4; ++i)
            tenThousandths *= 10;
        msec = (tenThousandths + 5) / 10;
        if (msec > 999)
            return std::nullopt;
    }
    const QTime time(hour, minute, second, msec);

    // May be empty when the text ends with its fraction; the length test below then gives none.
    const QStringView zone = text.sliced(pos);
    if (zone == u"Z")
        return QDateTime(date, time, Qt::UTC);
    if (zone.size() != 6 || (zone[0] != u'+' && zone[0] != u'-') || zone[3] != u':')
        return std::nullopt;
    const int offsetHours = digitsAt(zone, 1, 2);
    const int offsetMinutes = digitsAt(zone, 4, 2);
    if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
        return std::nullopt;
    // The sign covers hours and minutes together: "-03:30" is -(3 * 60 + 30) * 60 = -12600
    // seconds.
    const int offset = (zone[0] == u'-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes) * 60;
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

} // namespace

std::optional<QDateTime> parseDateTimeAsWritten(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseDateTimeAsWritten(JsonScalar::of(value));
}

std::optional<QDateTime> parseDateTimeAsWritten(const JsonScalar &value)
{
    if (value.type != JsonScalar::Type::String)
        return std::nullopt;
    const QString &text = value.text;
    if (text.isEmpty())
        return std::nullopt;
    if (std::optional<QDateTime> common = parseCommonIsoForm(text))
        return common;
    // Slower, but it decides every text the direct reader declined, including times without a
    // zone, which it takes as local.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

std::optional<QDateTime> parseDateTime(const QJsonValue &value)
{
    std::optional<QDateTime> parsed = parseDateTimeAsWritten(value);
    // Conversion changes how the time is expressed, not the instant it names.
    if (parsed && parsed->timeSpec() != Qt::LocalTime)
        *parsed = parsed->toLocalTime();
    return parsed;
}

// For callers that store a time as written and convert it on access, as
// MessageSearchHit::createdAt does; none stays none.
std::optional<QDateTime> inLocalTime(const std::optional<QDateTime> &dateTime)
{
    if (!dateTime || dateTime->timeSpec() == Qt::LocalTime)
        return dateTime;
    return dateTime->toLocalTime();
}

std::optional<QJsonObject> asMap(const QJsonValue &value)
{
    // Decoded JSON maps always have text keys, so a map is returned as it is.
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

QList<QJsonObject> asListOfMap(const QJsonValue &value)
{
    QList<QJsonObject> maps;
    if (!value.isArray())
        return maps;
    const QJsonArray list = value.toArray();
    // Reserves for the case that every element is a map; skipped ones only leave spare capacity.
    maps.reserve(list.size());
    for (const QJsonValue &element : list) {
        if (element.isObject())
            maps.append(element.toObject());
    }
    return maps;
}

} // namespace tamiro
