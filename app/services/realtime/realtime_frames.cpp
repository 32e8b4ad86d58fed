#include "realtime_frames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tamiro::realtime_detail {

QByteArray encodeValue(const QJsonValue &value)
{
    // QJsonDocument only writes arrays and objects: wrap the value and cut the brackets off.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

Member::Member(QString key, const QJsonValue &value)
    : key(std::move(key))
    , encoded(encodeValue(value))
{
}

Member::Member(QString key, RawJson raw)
    : key(std::move(key))
    , encoded(std::move(raw.text))
{
}

RawJson orderedObject(std::initializer_list<Member> members)
{
    QByteArray out;
    out.reserve(128);
    out.append('{');
    bool first = true;
    for (const Member &member : members) {
        if (!first)
            out.append(',');
        first = false;
        out.append(encodeValue(member.key));
        out.append(':');
        out.append(member.encoded);
    }
    out.append('}');
    return {out};
}

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15)
            return QString::number(static_cast<qint64>(d));
        return QString::fromUtf8(encodeValue(value));
    }
    case QJsonValue::Undefined:
        return {};
    default:
        return QString::fromUtf8(encodeValue(value));
    }
}

std::optional<qint64> readUserId(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = valueText(value).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return id;
}

std::optional<IncomingFrame> decodeFrameFully(const QByteArray &raw)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(QStringLiteral("invalid JSON (%1 at offset %2)")
                                     .arg(error.errorString())
                                     .arg(error.offset)
                                     .toStdString());
    if (!doc.isObject())
        return std::nullopt;

    IncomingFrame frame;
    frame.raw = raw;
    const QJsonObject root = doc.object();
    frame.event = valueText(root.value(QLatin1String("event")));
    frame.channel = valueText(root.value(QLatin1String("channel")));

    const QJsonValue data = root.value(QLatin1String("data"));
    if (data.isObject()) {
        frame.data = RealtimeEventData(data.toObject());
    } else if (data.isString() && !data.toString().isEmpty()) {
        const QJsonDocument inner = QJsonDocument::fromJson(data.toString().toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && inner.isObject())
            frame.data = RealtimeEventData(inner.object());
    }
    return frame;
}

namespace {

// The length of the strict UTF-8 sequence at `p` (no overlong forms, surrogates or code
// points beyond U+10FFFF), also refusing the noncharacters, so that nothing the full decoder
// might treat differently passes; 0 when there is none. `p` is at a byte of 0x80 or more, and
// `available` bytes (at least 1) can be read from it.
qsizetype utf8SequenceLength(const uchar *p, qsizetype available)
{
    // Three bytes whose lead needs no rule beyond its continuation bytes (no overlong forms,
    // surrogates or noncharacters start with these): kana, kanji and most scripts.
    if (((*p >= 0xE1 && *p <= 0xEC) || *p == 0xEE) && available >= 3 && (p[1] & 0xC0) == 0x80 &&
        (p[2] & 0xC0) == 0x80)
        return 3;
    int length = 0;
    char32_t cp = 0;
    if ((*p & 0xE0) == 0xC0) {
        length = 2;
        cp = *p & 0x1F;
    } else if ((*p & 0xF0) == 0xE0) {
        length = 3;
        cp = *p & 0x0F;
    } else if ((*p & 0xF8) == 0xF0) {
        length = 4;
        cp = *p & 0x07;
    } else {
        return 0;
    }
    if (available < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ||
        (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE)
        return 0;
    return length;
}

// What a byte is inside a JSON string, for the walk below.
enum class InString : uchar { Plain, Quote, Backslash, Control, NonAscii };

constexpr std::array<InString, 256> kInString = [] {
    std::array<InString, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = InString::Control;
    table['"'] = InString::Quote;
    table['\\'] = InString::Backslash;
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = InString::NonAscii;
    return table;
}();

// A check-only walk over the frame's text that notes where the members the client reads
// start and end. It accepts strict JSON only, and a little less: anything it is unsure of
// (exponents, deep nesting, escaped member names, repeated members) makes it give up, and the
// frame goes to decodeFrameFully, which decides as it always did.
class FrameScan {
public:
    struct Span {
        qsizetype from = -1;
        qsizetype to = -1;    // one past the value's last character
        bool escaped = false; // a string that holds escapes
        bool present() const { return from >= 0; }
    };

    explicit FrameScan(QByteArrayView text)
        : m_text(text)
    {
    }

    // True when the text is one object of strict JSON; fills the members' spans.
    bool run()
    {
        if (!eat('{'))
            return false;
        if (!eat('}')) {
            do {
                skipSpace();
                const qsizetype keyFrom = m_pos;
                bool escaped = false;
                if (!skipString(&escaped) || escaped)
                    return false;
                const QByteArrayView key = m_text.sliced(keyFrom + 1, m_pos - keyFrom - 2);
                if (!eat(':'))
                    return false;
                Span *span = spanFor(key);
                skipSpace();
                const qsizetype valueFrom = m_pos;
                escaped = false;
                if (!skipValue(1, &escaped))
                    return false;
                if (span) {
                    if (span->present())
                        return false;
                    *span = {valueFrom, m_pos, escaped};
                }
            } while (eat(','));
            if (!eat('}'))
                return false;
        }
        skipSpace();
        return m_pos == m_text.size();
    }

    Span event;
    Span channel;
    Span data;

private:
    static constexpr int kMaxDepth = 64;

    Span *spanFor(QByteArrayView key)
    {
        if (key == "event")
            return &event;
        if (key == "channel")
            return &channel;
        if (key == "data")
            return &data;
        return nullptr;
    }

    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }
    bool eat(char c)
    {
        skipSpace();
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    static bool isHex(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // At the opening quote; leaves the position after the closing one. Non-ASCII text must
    // be strict UTF-8 (utf8SequenceLength); outside strings the walk refuses it anyway.
    bool skipString(bool *escaped)
    {
        if (peek() != '"')
            return false;
        const auto *text = reinterpret_cast<const uchar *>(m_text.data());
        const qsizetype size = m_text.size();
        qsizetype pos = m_pos + 1;
        while (pos < size) {
            const InString kind = kInString[text[pos]];
            if (kind == InString::Plain) {
                ++pos;
                continue;
            }
            if (kind == InString::Quote) {
                m_pos = pos + 1;
                return true;
            }
            if (kind == InString::Control)
                return false;
            if (kind == InString::NonAscii) {
                const qsizetype length = utf8SequenceLength(text + pos, size - pos);
                if (length == 0)
                    return false;
                pos += length;
                continue;
            }
            // A backslash.
            *escaped = true;
            if (++pos == size)
                return false;
            switch (text[pos]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                ++pos;
                break;
            case 'u':
                if (size - pos < 5)
                    return false;
                for (int i = 1; i <= 4; ++i) {
                    if (!isHex(char(text[pos + i])))
                        return false;
                }
                pos += 5;
                break;
            default:
                return false;
            }
        }
        return false;
    }

    bool skipDigits()
    {
        const qsizetype from = m_pos;
        while (peek() >= '0' && peek() <= '9')
            ++m_pos;
        return m_pos > from;
    }

    bool skipNumber()
    {
        if (peek() == '-')
            ++m_pos;
        if (peek() == '0')
            ++m_pos;
        else if (!skipDigits())
            return false;
        if (peek() == '.') {
            ++m_pos;
            if (!skipDigits())
                return false;
        }
        // Exponents can overflow, which the full decoder refuses: leave them to it.
        return peek() != 'e' && peek() != 'E';
    }

    bool skipWord(QByteArrayView word)
    {
        if (!m_text.sliced(m_pos).startsWith(word))
            return false;
        m_pos += word.size();
        return true;
    }

    bool skipValue(int depth, bool *escaped)
    {
        skipSpace();
        switch (peek()) {
        case '"':
            return skipString(escaped);
        case '{':
            if (depth >= kMaxDepth)
                return false;
            ++m_pos;
            if (eat('}'))
                return true;
            do {
                skipSpace();
                bool keyEscaped = false;
                if (!skipString(&keyEscaped) || !eat(':') || !skipValue(depth + 1, escaped))
                    return false;
            } while (eat(','));
            return eat('}');
        case '[':
            if (depth >= kMaxDepth)
                return false;
            ++m_pos;
            if (eat(']'))
                return true;
            do {
                if (!skipValue(depth + 1, escaped))
                    return false;
            } while (eat(','));
            return eat(']');
        case 't':
            return skipWord("true");
        case 'f':
            return skipWord("false");
        case 'n':
            return skipWord("null");
        default:
            return skipNumber();
        }
    }

    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

// Writes `cp` as UTF-8 at `out`; returns the position after it.
char *putUtf8(char *out, char32_t cp)
{
    if (cp < 0x80) {
        *out++ = char(cp);
    } else if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
        *out++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    } else {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3F));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    }
    return out;
}

// The text of a checked JSON string (quotes included) as UTF-8; none for an escape the quick
// path leaves to the full decoder (a surrogate escape that does not form a pair). The text
// between escapes is copied in one piece; an escape never takes fewer bytes than what it stands
// for, so the result fits in the escaped text's size.
std::optional<QByteArray> unescapedString(QByteArrayView quoted)
{
    const QByteArrayView body = quoted.sliced(1, quoted.size() - 2);
    QByteArray out(body.size(), Qt::Uninitialized);
    char *w = out.data();
    qsizetype i = 0;
    while (i < body.size()) {
        const char *from = body.data() + i;
        const auto *slash = static_cast<const char *>(std::memchr(from, '\\', body.size() - i));
        const qsizetype run = slash ? slash - from : body.size() - i;
        std::memcpy(w, from, run);
        w += run;
        i += run;
        if (!slash)
            break;
        const char e = body[++i];
        switch (e) {
        case 'b':
            *w++ = '\b';
            break;
        case 'f':
            *w++ = '\f';
            break;
        case 'n':
            *w++ = '\n';
            break;
        case 'r':
            *w++ = '\r';
            break;
        case 't':
            *w++ = '\t';
            break;
        case 'u': {
            // The walk has checked that four hex digits follow every "\\u".
            const auto hex4 = [&](qsizetype at) {
                char32_t value = 0;
                for (qsizetype k = at; k < at + 4; ++k) {
                    const char h = body[k];
                    value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                }
                return value;
            };
            char32_t cp = hex4(i + 1);
            i += 4;
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                return std::nullopt;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 6 >= body.size() || body[i + 1] != '\\' || body[i + 2] != 'u')
                    return std::nullopt;
                const char32_t low = hex4(i + 3);
                if (low < 0xDC00 || low > 0xDFFF)
                    return std::nullopt;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            w = putUtf8(w, cp);
            break;
        }
        default: // '"', '\\', '/'
            *w++ = e;
        }
        ++i;
    }
    out.truncate(w - out.data());
    return out;
}

// The frames of a connection name the same channel and event over and over. The text of the
// last one is kept: a repeat then costs a comparison of bytes, not a conversion and a new string.
class RecentName {
public:
    QString textOf(QByteArrayView utf8)
    {
        if (utf8 != QByteArrayView(m_utf8)) {
            m_utf8 = utf8.toByteArray();
            m_text = QString::fromUtf8(utf8);
        }
        return m_text;
    }

private:
    QByteArray m_utf8;
    QString m_text;
};

// A member that names something (event, channel) as text; none when it is not a plain string.
std::optional<QString> plainText(QByteArrayView text, const FrameScan::Span &span,
                                 RecentName &recent)
{
    if (!span.present())
        return QString();
    if (text[span.from] != '"' || span.escaped)
        return std::nullopt;
    return recent.textOf(text.sliced(span.from + 1, span.to - span.from - 2));
}

} // namespace

QJsonObject IncomingFrame::root() const
{
    return QJsonDocument::fromJson(raw).object();
}

std::optional<IncomingFrame> decodeFrame(const QByteArray &raw)
{
    FrameScan scan(raw);
    if (!scan.run())
        return decodeFrameFully(raw);
    // Frames are decoded where their socket lives; each thread keeps its own names.
    thread_local RecentName recentEvent;
    thread_local RecentName recentChannel;
    std::optional<QString> event = plainText(raw, scan.event, recentEvent);
    std::optional<QString> channel = plainText(raw, scan.channel, recentChannel);
    if (!event || !channel)
        return decodeFrameFully(raw);

    IncomingFrame frame;
    frame.raw = raw;
    frame.event = std::move(*event);
    frame.channel = std::move(*channel);
    if (scan.data.present()) {
        const QByteArrayView data =
            QByteArrayView(raw).sliced(scan.data.from, scan.data.to - scan.data.from);
        if (data.front() == '{') {
            frame.data = RealtimeEventData::fromJsonText(data.toByteArray());
        } else if (data.front() == '"' && data.size() > 2) {
            std::optional<QByteArray> text = unescapedString(data);
            if (!text)
                return decodeFrameFully(raw);
            frame.data = RealtimeEventData::fromJsonText(std::move(*text));
        }
    }
    return frame;
}

} // namespace tamiro::realtime_detail
