#pragma once

// Internal to the records: the two sources a record is read from. Each record has one reader,
// a template over the source (`T::read(Value &)`), with one rule per field, and it runs on
// either source:
//   DecodedValue  a value of a decoded document (realtime events, tests, the other answers);
//   StreamValue   the value a JsonReader is at (pages of messages, read straight from the bytes).
// A source gives a value's kind, its scalar (JsonScalar), its elements, its members by field
// (members a record does not read are passed over) and, for the rare rule that needs it, the
// value decoded.

#include "models/json_read_error.h"
#include "models/json_reader.h"
#include "models/parse.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>

#include <array>
#include <cstring>
#include <optional>

namespace tamiro::fields {

// The member names of a record, in the order its field rules apply.
template <std::size_t N> using FieldNames = std::array<QLatin1StringView, N>;

// Names are short and mostly differ in length or first letter: those are told apart before
// the bytes are compared.
inline bool sameName(QLatin1StringView field, QByteArrayView name)
{
    return field.size() == name.size() && (name.isEmpty() || field.data()[0] == name.data()[0]) &&
           std::memcmp(field.data(), name.data(), name.size()) == 0;
}

inline bool sameName(QLatin1StringView field, const QString &name)
{
    return name == field;
}

// The index of the field named `name` (UTF-8 or a text), or N. The search starts at `from`
// and wraps around: members mostly arrive in the order of the fields, so the walkers start
// after the field found last.
template <std::size_t N, class Name>
int fieldIndex(const FieldNames<N> &names, const Name &name, int from)
{
    int field = from < int(N) ? from : 0;
    for (int i = 0; i < int(N); ++i) {
        if (sameName(names[field], name))
            return field;
        if (++field == int(N))
            field = 0;
    }
    return int(N);
}

class DecodedValue {
public:
    explicit DecodedValue(QJsonValue value)
        : m_value(std::move(value))
    {
    }

    bool isObject() const { return m_value.isObject(); }
    bool isArray() const { return m_value.isArray(); }
    JsonScalar scalar() const { return JsonScalar::of(m_value); }
    QJsonValue decoded() const { return m_value; }

    template <class Fn> void forEachElement(Fn &&fn) const
    {
        const QJsonArray list = m_value.toArray();
        for (const QJsonValue &element : list) {
            DecodedValue value(element);
            fn(value);
        }
    }

    // fn(field, value) for each member named in `names`.
    template <std::size_t N, class Fn> void forEachMember(const FieldNames<N> &names, Fn &&fn) const
    {
        const QJsonObject map = m_value.toObject();
        int next = 0;
        for (auto it = map.constBegin(), end = map.constEnd(); it != end; ++it) {
            const int field = fieldIndex(names, it.key(), next);
            if (field < int(N)) {
                next = field + 1;
                DecodedValue value(it.value());
                fn(field, value);
            }
        }
    }

private:
    QJsonValue m_value;
};

// The value the reader is at. Each value is read once: the walkers below pass over whatever a
// rule left unread.
class StreamValue {
public:
    explicit StreamValue(JsonReader &reader)
        : m_reader(reader)
    {
    }

    bool isObject() { return !m_read && m_reader.peek() == JsonReader::Kind::Object; }
    bool isArray() { return !m_read && m_reader.peek() == JsonReader::Kind::Array; }

    JsonScalar scalar()
    {
        m_read = true;
        JsonScalar scalar;
        switch (m_reader.peek()) {
        case JsonReader::Kind::Null:
            m_reader.readNull();
            scalar.type = JsonScalar::Type::Null;
            break;
        case JsonReader::Kind::Bool:
            scalar.type = JsonScalar::Type::Bool;
            scalar.boolean = m_reader.readBool();
            break;
        case JsonReader::Kind::Number: {
            const JsonNumber number = m_reader.readNumber();
            scalar.type = number.isInteger ? JsonScalar::Type::Integer : JsonScalar::Type::Double;
            scalar.integer = number.integer;
            scalar.number = number.value;
            break;
        }
        case JsonReader::Kind::String:
            scalar.type = JsonScalar::Type::String;
            scalar.text = m_reader.readString();
            break;
        case JsonReader::Kind::Array:
            m_reader.skipValue();
            scalar.type = JsonScalar::Type::Array;
            break;
        case JsonReader::Kind::Object:
            m_reader.skipValue();
            scalar.type = JsonScalar::Type::Object;
            break;
        }
        return scalar;
    }

    QJsonValue decoded()
    {
        m_read = true;
        return m_reader.readValue();
    }

    // Only for a list (isArray()).
    template <class Fn> void forEachElement(Fn &&fn)
    {
        m_read = true;
        m_reader.beginArray();
        while (m_reader.nextElement()) {
            StreamValue value(m_reader);
            fn(value);
            value.finish();
        }
    }

    // Only for a map (isObject()).
    template <std::size_t N, class Fn> void forEachMember(const FieldNames<N> &names, Fn &&fn)
    {
        m_read = true;
        m_reader.beginObject();
        QByteArrayView name;
        int next = 0;
        while (m_reader.nextMember(&name)) {
            const int field = fieldIndex(names, name, next);
            StreamValue value(m_reader);
            if (field < int(N)) {
                next = field + 1;
                fn(field, value);
            }
            value.finish();
        }
    }

    // Passes over the value unless it was read.
    void finish()
    {
        if (!m_read)
            m_reader.skipValue();
        m_read = true;
    }

private:
    JsonReader &m_reader;
    bool m_read = false;
};

// Reads the members of a record's map with readField(field, value). A field's JsonReadError is
// kept until the whole map is read, then the first in the order of `names` is raised: which
// odd field is reported does not depend on the members' order, and a repeated name counts only
// with its last value, as in a decoded map. So every rule sets its member whatever the value.
template <class Value, std::size_t N, class ReadField>
void readRecord(Value &value, const FieldNames<N> &names, ReadField &&readField)
{
    std::array<std::optional<JsonReadError>, N> errors;
    value.forEachMember(names, [&](int field, Value &member) {
        errors[field].reset();
        try {
            readField(field, member);
        } catch (const JsonReadError &error) {
            errors[field] = error;
        }
    });
    for (const std::optional<JsonReadError> &error : errors) {
        if (error)
            throw *error;
    }
}

// Reads each element of a list with read(element); the first JsonReadError is raised once the
// whole list is read.
template <class Value, class Read> void readElements(Value &list, Read &&read)
{
    std::optional<JsonReadError> error;
    list.forEachElement([&](Value &element) {
        if (error)
            return;
        try {
            read(element);
        } catch (const JsonReadError &failure) {
            error = failure;
        }
    });
    if (error)
        throw *error;
}

// The records of the maps in a list; other elements, and a value that is not a list, give none.
template <class T, class Value> QList<T> recordsOf(Value &value)
{
    QList<T> records;
    if (!value.isArray())
        return records;
    readElements(value, [&records](Value &element) {
        if (element.isObject())
            records.append(T::read(element));
    });
    return records;
}

// The record of a map; none for every other value.
template <class T, class Value> std::optional<T> optRecordOf(Value &value)
{
    if (!value.isObject())
        return std::nullopt;
    return T::read(value);
}

} // namespace tamiro::fields
