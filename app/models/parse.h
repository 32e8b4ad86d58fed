#pragma once

// Lenient readers for decoded JSON values. The service is not consistent about the form of
// numbers, flags and times, so these accept every form it is known to send and never fail.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace tamiro {

// A JSON value as the field readers look at it: its type, and the value of a number, flag or
// text (lists and maps carry nothing here). Made from a decoded value or straight from the
// bytes (JsonReader), so both give the same records.
struct JsonScalar {
    enum class Type { Undefined, Null, Bool, Integer, Double, String, Array, Object };

    static JsonScalar of(const QJsonValue &value);

    Type type = Type::Undefined;
    bool boolean = false;
    qint64 integer = 0; // an Integer
    double number = 0;  // an Integer or a Double
    QString text;       // a String
};

// Integer or none: an integer as is, a float truncated toward zero (none when it does not
// fit 64 bits), a text holding a decimal integer literal (surrounding white space and a sign
// allowed); everything else, and an absent value, gives none.
std::optional<qint64> parseInt(const QJsonValue &value);
std::optional<qint64> parseInt(const JsonScalar &value);

// Never none: a boolean as is; a number is true when not zero; a text is true when it reads
// "true", "1" or "yes" in any letter case; everything else is false.
bool parseBool(const QJsonValue &value);
bool parseBool(const JsonScalar &value);

// An ISO 8601 date-time in local time, or none for an absent value, the empty text, a value
// that is not a text and a text that is not a date-time.
std::optional<QDateTime> parseDateTime(const QJsonValue &value);

// Like parseDateTime, but keeps the instant as written: UTC (or the given offset) when the
// text carries a zone designator, local time when it carries none.
std::optional<QDateTime> parseDateTimeAsWritten(const QJsonValue &value);
std::optional<QDateTime> parseDateTimeAsWritten(const JsonScalar &value);

// The same instant in local time; none stays none. Records keep the instant as parsed and
// convert when asked: with the system zone (TZ unset) every local-time conversion re-reads
// the zone file, which would dominate reading a page of messages.
std::optional<QDateTime> inLocalTime(const std::optional<QDateTime> &dateTime);

// A map, or none for every other value.
std::optional<QJsonObject> asMap(const QJsonValue &value);

// The maps of a list, in order; elements that are not maps are dropped. Every value that is
// not a list gives the empty list.
QList<QJsonObject> asListOfMap(const QJsonValue &value);

// True when the decoded value is an integer. Qt keeps integers apart from floats, but stores
// every whole number that fits 64 bits as an integer, however it was written (42.0 and 1e3
// are integers, 3.9 and numbers beyond 64 bits are floats).
bool isJsonInteger(const QJsonValue &value);

// A decimal integer literal: optional white space, optional sign, digits, optional white
// space. None when it is not one or does not fit 64 bits.
std::optional<qint64> parseIntegerText(QStringView text);

} // namespace tamiro
