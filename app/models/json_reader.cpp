/*
 * Parses JSON with a single cursor, m_pos, that moves forward through the caller's bytes. Each
 * read first calls peek(), which skips white space and picks the kind from one byte, then consumes
 * exactly that value. Strings are checked as UTF-8 while scanned, and only then converted to
 * UTF-16 by a decoder that relies on that check. Containers share one depth counter and one
 * first-item flag, so begin, next and the reads between them must follow the nesting of the text.
 * The bytes must outlive the reader.
 */
#include "models/json_reader.h"

#include <QJsonArray>
#include <QJsonObject>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace tamiro {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Encodes one code point in one to four bytes: U+20AC takes the three-byte branch and gives E2 82
// AC. The caller has already paired or refused surrogates, so the result stays valid for
// utf16OfCheckedUtf8().
void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

// A double that holds a whole number in the 64-bit range is kept as that integer, as a decoded
// QJsonValue keeps it (so -0.0 reads as the integer 0).
JsonNumber numberOf(double value)
{
    JsonNumber number;
    number.value = value;
    // The upper bound is exclusive because 2^63 is exact as a double but does not fit qint64, and
    // casting it would be undefined. 4.2e1 passes and becomes the integer 42; 0.5 fails the trunc
    // test and stays a double.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0 &&
        std::trunc(value) == value) {
        number.isInteger = true;
        number.integer = static_cast<qint64>(value);
        number.value = static_cast<double>(number.integer);
    }
    return number;
}

} // namespace

JsonSyntaxError::JsonSyntaxError(qsizetype offset, const char *problem)
    : std::runtime_error("JSON syntax error at byte " + std::to_string(offset) + ": " + problem)
    , m_offset(offset)
{
}

void JsonReader::fail(const char *problem) const
{
    // The offset is taken from m_pos, so code that scans with a local pointer has to store it back
    // before failing.
    throw JsonSyntaxError(m_pos - m_begin, problem);
}

void JsonReader::skipSpace()
{
    while (m_pos < m_end && (*m_pos == ' ' || *m_pos == '\n' || *m_pos == '\r' || *m_pos == '\t'))
        ++m_pos;
}

// Returns the byte without consuming it; callers advance m_pos themselves once they accept it.
char JsonReader::nextByte()
{
    skipSpace();
    if (m_pos >= m_end)
        fail("unexpected end of the text");
    return *m_pos;
}

// Judges by the first byte alone, so "nul" is reported as Null and is refused later by
// expectLiteral(). On return m_pos is at that first byte, which the read methods rely on.
JsonReader::Kind JsonReader::peek()
{
    switch (nextByte()) {
    case 'n':
        return Kind::Null;
    case 't':
    case 'f':
        return Kind::Bool;
    case '"':
        return Kind::String;
    case '[':
        return Kind::Array;
    case '{':
        return Kind::Object;
    default:
        if (*m_pos == '-' || isDigit(*m_pos))
            return Kind::Number;
        fail("a value cannot start here");
    }
}

void JsonReader::expectLiteral(const char *rest)
{
    // The first letter was checked by peek().
    ++m_pos;
    // What follows the literal is not looked at here: in "nullx" the x is left for nextMember(),
    // nextElement() or finish() to refuse.
    for (; *rest; ++rest, ++m_pos) {
        if (m_pos >= m_end || *m_pos != *rest)
            fail("not a literal");
    }
}

void JsonReader::readNull()
{
    if (peek() != Kind::Null)
        fail("expected null");
    expectLiteral("ull");
}

bool JsonReader::readBool()
{
    if (peek() != Kind::Bool)
        fail("expected true or false");
    const bool value = *m_pos == 't';
    expectLiteral(value ? "rue" : "alse");
    return value;
}

JsonNumber JsonReader::readNumber()
{
    if (peek() != Kind::Number)
        fail("expected a number");
    const char *start = m_pos;
    if (*m_pos == '-')
        ++m_pos;
    // A leading zero ends the integer part. For "012" the number read is 0, and the 1 left over is
    // refused by the next call, which expects a separator or the end.
    if (m_pos < m_end && *m_pos == '0') {
        ++m_pos;
    } else if (m_pos < m_end && isDigit(*m_pos)) {
        while (m_pos < m_end && isDigit(*m_pos))
            ++m_pos;
    } else {
        fail("a number needs a digit");
    }
    const char *integerEnd = m_pos;
    if (m_pos < m_end && *m_pos == '.') {
        ++m_pos;
        if (m_pos >= m_end || !isDigit(*m_pos))
            fail("a fraction needs a digit");
        while (m_pos < m_end && isDigit(*m_pos))
            ++m_pos;
    }
    if (m_pos < m_end && (*m_pos == 'e' || *m_pos == 'E')) {
        ++m_pos;
        if (m_pos < m_end && (*m_pos == '+' || *m_pos == '-'))
            ++m_pos;
        if (m_pos >= m_end || !isDigit(*m_pos))
            fail("an exponent needs a digit");
        while (m_pos < m_end && isDigit(*m_pos))
            ++m_pos;
    }

    // No fraction or exponent was read, so the digits are parsed as an integer first; going
    // through a double would lose exactness above 2^53. 9223372036854775808 is one too large for
    // qint64 and falls through to the double.
    if (integerEnd == m_pos) {
        JsonNumber number;
        if (std::from_chars(start, m_pos, number.integer).ec == std::errc()) {
            number.isInteger = true;
            number.value = static_cast<double>(number.integer);
            return number;
        }
        // Beyond 64 bits: a double, as QJsonDocument keeps it.
    }
    // The grammar was checked above because from_chars by itself also takes forms JSON forbids,
    // such as "1.". A value like 1e400 does not fit a double and fails rather than becoming
    // infinity.
    double value = 0;
    const std::from_chars_result result = std::from_chars(start, m_pos, value);
    if (result.ec == std::errc::result_out_of_range)
        fail("the number is out of range");
    if (result.ec != std::errc() || result.ptr != m_pos)
        fail("not a number");
    return numberOf(value);
}

namespace {

// A lead byte of three that has no further rule for its second byte (E0 has overlong forms
// below it, ED the surrogates above it): the kana, the kanji and most other scripts.
bool isPlainThreeByteLead(unsigned char c)
{
    return (c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF;
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes a string holds as they are: ASCII but the quote, the backslash and control characters.
constexpr std::array<bool, 256> kPlainInString = [] {
    // Bytes from 0x80 up stay false, which sends them to the UTF-8 checks in scanString().
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[c] = c != '"' && c != '\\';
    return table;
}();

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// The UTF-16 of text that scanString() has passed: strict UTF-8, so each sequence is decoded
// with no checks of its own.
QString utf16OfCheckedUtf8(QByteArrayView utf8)
{
    // One UTF-16 unit per input byte is enough room: sequences of one to three bytes give one unit
    // and those of four give two. The surplus is cut off at the end.
    QString text(utf8.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    char16_t *const first = out;
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    const unsigned char *const end = in + utf8.size();
    constexpr quint64 kHighBits = 0x8080808080808080ULL;
    while (in < end) {
        const unsigned char lead = *in;
        if (lead < 0x80) {
            *out++ = lead;
            ++in;
            // The ASCII that follows, a word at a time.
            while (end - in >= 8) {
                // memcpy allows reading a word at any alignment. One set high bit means a
                // non-ASCII byte is among the eight, so the outer loop takes over for the next
                // character.
                quint64 word;
                std::memcpy(&word, in, sizeof word);
                if (word & kHighBits)
                    break;
                for (int i = 0; i < 8; ++i)
                    out[i] = in[i];
                in += 8;
                out += 8;
            }
        } else if (lead >= 0xE0 && lead < 0xF0) {
            *out++ = char16_t(((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
            in += 3;
        } else if (lead < 0xE0) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
        } else {
            // F0 9F 98 80 gives U+1F600, which is written as the pair D83D DE00.
            const char32_t codePoint = ((lead & 0x07) << 18) | ((in[1] & 0x3F) << 12) |
                                       ((in[2] & 0x3F) << 6) | (in[3] & 0x3F);
            *out++ = QChar::highSurrogate(codePoint);
            *out++ = QChar::lowSurrogate(codePoint);
            in += 4;
        }
    }
    text.truncate(out - first);
    return text;
}

} // namespace

// Checks the sequence at m_pos and moves past it. It expects a byte of 0x80 or above. A stray
// continuation byte, C0, C1 and F5 upwards match no lead range and fail. On failure m_pos still
// points at the lead byte, so the error names where the sequence starts.
void JsonReader::checkUtf8Sequence()
{
    const auto byte = [this](qsizetype i) { return static_cast<unsigned char>(m_pos[i]); };
    const unsigned char lead = byte(0);
    int length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondMin = 0xA0; // no overlong forms
        else if (lead == 0xED)
            secondMax = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondMin = 0x90;
        else if (lead == 0xF4)
            secondMax = 0x8F; // nothing beyond U+10FFFF
    } else {
        fail("invalid UTF-8");
    }
    // The length test comes first so that byte(1) and the loop below cannot read beyond the input.
    if (m_end - m_pos < length || byte(1) < secondMin || byte(1) > secondMax)
        fail("invalid UTF-8");
    for (int i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            fail("invalid UTF-8");
    }
    m_pos += length;
}

void JsonReader::appendEscape()
{
    // At the backslash.
    ++m_pos;
    if (m_pos >= m_end)
        fail("unterminated string");
    const char escaped = *m_pos++;
    switch (escaped) {
    case '"':
    case '\\':
    case '/':
        m_unescaped.append(escaped);
        return;
    case 'b':
        m_unescaped.append('\b');
        return;
    case 'f':
        m_unescaped.append('\f');
        return;
    case 'n':
        m_unescaped.append('\n');
        return;
    case 'r':
        m_unescaped.append('\r');
        return;
    case 't':
        m_unescaped.append('\t');
        return;
    case 'u':
        break;
    default:
        // Steps back so that the reported offset is that of the unknown letter.
        --m_pos;
        fail("invalid escape");
    }
    const auto hex4 = [this]() -> char32_t {
        if (m_end - m_pos < 4)
            fail("a \\u escape needs four hex digits");
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(*m_pos++);
            if (digit < 0)
                fail("a \\u escape needs four hex digits");
            unit = unit << 4 | char32_t(digit);
        }
        return unit;
    };
    char32_t cp = hex4();
    if (cp >= 0xDC00 && cp <= 0xDFFF)
        fail("lone low surrogate");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (m_end - m_pos < 2 || m_pos[0] != '\\' || m_pos[1] != 'u')
            fail("lone high surrogate");
        m_pos += 2;
        const char32_t low = hex4();
        if (low < 0xDC00 || low > 0xDFFF)
            fail("lone high surrogate");
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(m_unescaped, cp);
}

// Works in two stages. The first loop looks for the closing quote and, if no backslash comes
// before it, returns a view of the input without copying. At the first backslash the second loop
// takes over and collects the text in m_unescaped, which the next string with an escape
// overwrites.
QByteArrayView JsonReader::scanString()
{
    const char *start = m_pos;
    m_scannedFrom = start;
    const char *p = m_pos;
    while (p < m_end) {
        const auto c = static_cast<unsigned char>(*p);
        if (kPlainInString[c]) {
            ++p;
            continue;
        }
        if (c == '"') {
            m_pos = p + 1;
            return QByteArrayView(start, p - start);
        }
        if (c == '\\')
            break;
        if (isPlainThreeByteLead(c) && m_end - p >= 3 && isContinuation(p[1]) &&
            isContinuation(p[2])) {
            p += 3; // most of Japanese text
            continue;
        }
        // The local pointer is stored back because fail() and checkUtf8Sequence() work on m_pos.
        m_pos = p;
        if (c < 0x20)
            fail("control character in a string");
        checkUtf8Sequence();
        p = m_pos;
    }
    // Reached at a backslash or at the end of the input; in the latter case the second loop does
    // not run and the string is reported as unterminated.
    m_pos = p;
    // Escapes: the text is built anew.
    m_unescaped.clear();
    // Everything before the backslash has passed the checks, so it is copied in one piece.
    m_unescaped.append(start, m_pos - start);
    while (m_pos < m_end) {
        const auto c = static_cast<unsigned char>(*m_pos);
        if (c == '"') {
            ++m_pos;
            return m_unescaped;
        }
        if (c == '\\') {
            appendEscape();
        } else if (c < 0x20) {
            fail("control character in a string");
        } else {
            const char *run = m_pos;
            if (c < 0x80)
                ++m_pos;
            else
                checkUtf8Sequence();
            m_unescaped.append(run, m_pos - run);
        }
    }
    fail("unterminated string");
}

QString JsonReader::readString()
{
    if (peek() != Kind::String)
        fail("expected a string");
    ++m_pos;
    return textOfScanned(scanString());
}

// Depends on m_scannedFrom, so it must be called before another string is scanned.
QString JsonReader::textOfScanned(QByteArrayView text) const
{
    // As the decoded document: a byte order mark written as such at the start of a string is
    // not part of it; one written as the escape \uFEFF is.
    if (text.startsWith(kByteOrderMark) &&
        QByteArrayView(m_scannedFrom, m_end - m_scannedFrom).startsWith(kByteOrderMark))
        text = text.sliced(kByteOrderMark.size());
    return utf16OfCheckedUtf8(text);
}

// Called with m_pos at the opening bracket. The depth raised here is lowered by nextMember() or
// nextElement() when it meets the closing one, so a container has to be walked to its end.
void JsonReader::enter()
{
    if (++m_depth > kMaxDepth)
        fail("nested too deeply");
    ++m_pos;
    m_atFirst = true;
}

void JsonReader::beginObject()
{
    if (peek() != Kind::Object)
        fail("expected a map");
    enter();
}

bool JsonReader::nextMember(QByteArrayView *name)
{
    const char c = nextByte();
    const bool first = m_atFirst;
    // Cleared before the closing bracket is tested, so an empty inner container does not leave the
    // flag set for the outer one: in [[],1] the outer list then rightly expects a comma.
    m_atFirst = false;
    if (c == '}') {
        ++m_pos;
        --m_depth;
        return false;
    }
    if (!first) {
        if (c != ',')
            fail("expected ',' or '}'");
        ++m_pos;
        // After a comma a name must follow, which refuses the trailing comma of {"a":1,}.
        if (nextByte() != '"')
            fail("expected a member name");
    } else if (c != '"') {
        fail("expected a member name");
    }
    ++m_pos;
    *name = scanString();
    if (nextByte() != ':')
        fail("expected ':'");
    ++m_pos;
    return true;
}

void JsonReader::beginArray()
{
    if (peek() != Kind::Array)
        fail("expected a list");
    enter();
}

bool JsonReader::nextElement()
{
    const char c = nextByte();
    const bool first = m_atFirst;
    m_atFirst = false;
    if (c == ']') {
        ++m_pos;
        --m_depth;
        return false;
    }
    if (!first) {
        if (c != ',')
            fail("expected ',' or ']'");
        ++m_pos;
        // Refuses the trailing comma of [1,]. A leading one, as in [,1], is not caught here but by
        // the read that follows, since no value starts with a comma.
        if (nextByte() == ']')
            fail("element expected");
    }
    return true;
}

// Recursion is bounded by the depth limit in enter().
void JsonReader::skipValue()
{
    switch (peek()) {
    case Kind::Null:
        readNull();
        return;
    case Kind::Bool:
        readBool();
        return;
    case Kind::Number:
        readNumber();
        return;
    case Kind::String:
        // Scans directly instead of calling readString(), which spares building a QString that
        // would be thrown away.
        ++m_pos;
        scanString();
        return;
    case Kind::Array:
        beginArray();
        while (nextElement())
            skipValue();
        return;
    case Kind::Object: {
        beginObject();
        QByteArrayView name;
        while (nextMember(&name))
            skipValue();
        return;
    }
    }
}

QJsonValue JsonReader::readValue()
{
    switch (peek()) {
    case Kind::Null:
        readNull();
        return QJsonValue(QJsonValue::Null);
    case Kind::Bool:
        return readBool();
    case Kind::Number: {
        const JsonNumber number = readNumber();
        // An integer is passed on as qint64, so large ids keep all their digits.
        return number.isInteger ? QJsonValue(number.integer) : QJsonValue(number.value);
    }
    case Kind::String:
        return readString();
    case Kind::Array: {
        QJsonArray list;
        beginArray();
        while (nextElement())
            list.append(readValue());
        return list;
    }
    case Kind::Object: {
        QJsonObject map;
        beginObject();
        QByteArrayView name;
        while (nextMember(&name)) {
            // The name is converted before the value is read, because it may be a view of
            // m_unescaped, which a string inside the value can overwrite.
            const QString key = utf16OfCheckedUtf8(name); // a mark opening a name is kept
            map.insert(key, readValue()); // a repeated name: the last one counts
        }
        return map;
    }
    }
    return {};
}

// To be called after the outermost value; without it the trailing x of "{} x" would go unnoticed.
void JsonReader::finish()
{
    skipSpace();
    if (m_pos != m_end)
        fail("more text after the value");
}

} // namespace tamiro
