#pragma once

// A pull reader of JSON text (RFC 8259) over UTF-8 bytes: the records of a large answer are
// built straight from the bytes, without a decoded document in between.

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <stdexcept>

namespace tamiro {

// The bytes are not well-formed JSON. what() says what was wrong and at which byte.
class JsonSyntaxError : public std::runtime_error {
public:
    JsonSyntaxError(qsizetype offset, const char *problem);
    qsizetype offset() const { return m_offset; }

private:
    qsizetype m_offset;
};

// A number as a decoded QJsonValue holds it: an integer when it is a whole number that fits 64
// bits (however it was written: 42, 42.0 and 4.2e1 alike), a double otherwise.
struct JsonNumber {
    bool isInteger = false;
    qint64 integer = 0;
    double value = 0;
};

// Reads one JSON text value by value. Strict: only the grammar of RFC 8259 is accepted (no
// unknown escapes, no raw control characters in strings, no lone surrogates, no "1." or ".5"),
// strings must be valid UTF-8, and lists and maps nest at most kMaxDepth deep. Every problem
// raises JsonSyntaxError; after one, the reader is not used any further.
//
// Containers are walked with beginObject()/nextMember() and beginArray()/nextElement(); every
// value reached must be read or skipped (skipValue()) before the next member or element.
class JsonReader {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    // The depth a decoded QJsonDocument answer allows (the outermost map counts as 1).
    static constexpr int kMaxDepth = 1023;

    explicit JsonReader(QByteArrayView bytes)
        : m_begin(bytes.data())
        , m_pos(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    // The kind of the next value, without reading it.
    Kind peek();

    void readNull();
    bool readBool();
    JsonNumber readNumber();
    QString readString();
    // Reads any value, the way QJsonDocument would have decoded it.
    QJsonValue readValue();
    // Reads past any value, checking it as strictly as reading it would.
    void skipValue();

    void beginObject();
    // Moves to the next member's value and gives its name as UTF-8 (valid until the next call);
    // false, with the map read, when no member remains.
    bool nextMember(QByteArrayView *name);
    void beginArray();
    // Moves to the next element; false, with the list read, when none remains.
    bool nextElement();

    // Checks that nothing but white space follows the value read.
    void finish();

private:
    [[noreturn]] void fail(const char *problem) const;
    void skipSpace();
    char nextByte(); // after white space; fails at the end of the text
    void expectLiteral(const char *rest);
    void enter();
    // Scans a string whose opening quote was read. Returns its text as UTF-8: a view of the
    // input when it holds no escape, else of m_unescaped.
    QByteArrayView scanString();
    // The string value scanString() returned last, as a decoded document reads it.
    QString textOfScanned(QByteArrayView text) const;
    void appendEscape();
    void checkUtf8Sequence();

    const char *m_begin;
    const char *m_pos;
    const char *m_end;
    int m_depth = 0;
    bool m_atFirst = false; // just inside a map or list: no separator before the next item
    QByteArray m_unescaped;
    const char *m_scannedFrom = nullptr; // where the string scanned last starts
};

} // namespace tamiro
