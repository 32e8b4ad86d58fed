/*
 * Builds and checks the bytes of both sides of a WebSocket connection, leaving the socket to the
 * caller. The handshake half makes a random key, puts it in the upgrade request and later checks
 * the server's answer against it, so the caller must keep the key in between. The frame half
 * encodes masked client frames, while FrameReader gathers incoming bytes in one buffer and cuts
 * whole messages and control frames from it. Bytes go in through append() or appendFrom(), then
 * next() is called until it returns nothing; a protocol fault ends that reader for good.
 */
#include "web_socket_protocol.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <QRandomGenerator>

#include <array>
#include <utility>

namespace tamiro::websocket {

namespace {

constexpr QByteArrayView kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether a comma-separated header value lists `token` (case-insensitive).
bool listsToken(QByteArrayView value, QByteArrayView token)
{
    // Each pass compares one trimmed item and then steps past its comma: "keep-alive, Upgrade"
    // fails on the first item and matches on the second. An empty value lists nothing.
    while (!value.isEmpty()) {
        const qsizetype comma = value.indexOf(',');
        const QByteArrayView item = (comma < 0 ? value : value.first(comma)).trimmed();
        if (equalsIgnoringCase(item, token))
            return true;
        if (comma < 0)
            break;
        value = value.sliced(comma + 1);
    }
    return false;
}

// The gaps are deliberate: 1004 to 1006 and 1015 are reserved and may not appear in a close frame,
// while 3000 to 4999 is left to libraries and applications.
bool isValidCloseCode(quint16 code)
{
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) ||
           (code >= 3000 && code <= 4999);
}

// The caller must have `count` bytes at hand, and at most 8 fit the result. The bytes 0x01 0x2C
// give 1 * 256 + 44 = 300.
quint64 readBigEndian(const uchar *bytes, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

QByteArray newHandshakeKey()
{
    // Four 32-bit words make the 16 bytes the protocol asks for, which base64 turns into 24
    // characters.
    std::array<quint32, 4> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    return QByteArray(reinterpret_cast<const char *>(random.data()), sizeof random).toBase64();
}

QByteArray acceptKeyFor(QByteArrayView key)
{
    // The hash runs over the key's base64 text as it was sent, not over the 16 bytes behind it.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key);
    hash.addData(kAcceptGuid);
    return hash.result().toBase64();
}

QByteArray handshakeRequest(const QUrl &url, QByteArrayView key)
{
    const bool secure = url.scheme() == QLatin1String("wss");
    // The fully encoded form is plain ASCII, so toLatin1() loses nothing. A request line needs a
    // target, hence "/" for an empty path.
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();

    // QUrl gives an IPv6 address without brackets, and its colons would run into the port: host
    // ::1 with port 8080 must become [::1]:8080. A port that is the scheme's default is left out.
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = url.port(secure ? 443 : 80);
    if (port != (secure ? 443 : 80))
        host += ':' + QByteArray::number(port);

    QByteArray request;
    request.reserve(256 + target.size());
    request += "GET " + target + " HTTP/1.1\r\n";
    request += "Host: " + host + "\r\n";
    request += "Upgrade: websocket\r\n";
    request += "Connection: Upgrade\r\n";
    request += "Sec-WebSocket-Key: " + key.toByteArray() + "\r\n";
    request += "Sec-WebSocket-Version: 13\r\n";
    request += "\r\n";
    return request;
}

HandshakeReply readHandshakeReply(QByteArrayView received, QByteArrayView key)
{
    const auto refused = [](const QString &why) {
        return HandshakeReply{HandshakeReply::Status::Refused, 0, why};
    };
    const qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0) {
        // Without the blank line the answer is incomplete and the caller should try again with
        // more bytes, but only up to the limit, so a server that never ends its headers cannot
        // make the buffer grow forever.
        if (received.size() > kMaxHandshakeReplyBytes)
            return refused(QStringLiteral("handshake answer too long"));
        return {};
    }
    // The blank line can arrive in the same read that passes the limit, so the finished answer is
    // measured too, its four closing bytes included.
    if (end + 4 > kMaxHandshakeReplyBytes)
        return refused(QStringLiteral("handshake answer too long"));

    // The cut also drops the last header's line end, so the last line is the one for which no
    // further "\r\n" is found.
    QByteArrayView head = received.first(end);
    qsizetype lineEnd = head.indexOf(QByteArrayView("\r\n"));
    const QByteArrayView statusLine = lineEnd < 0 ? head : head.first(lineEnd);
    head = lineEnd < 0 ? QByteArrayView() : head.sliced(lineEnd + 2);

    // "HTTP/1.1 101 Switching Protocols"
    const qsizetype space = statusLine.indexOf(' ');
    if (space < 0 || !statusLine.startsWith("HTTP/1.1"))
        return refused(QStringLiteral("handshake answer is not HTTP/1.1"));
    const QByteArrayView status = statusLine.sliced(space + 1).trimmed();
    // The fourth character is checked so that a longer number such as 1010 does not pass for 101.
    if (!status.startsWith("101") || (status.size() > 3 && status[3] != ' ')) {
        return refused(QStringLiteral("handshake refused: HTTP ") +
                       QString::fromLatin1(status.first(qMin<qsizetype>(status.size(), 80))));
    }

    bool upgrade = false;
    bool connectionUpgrade = false;
    bool accepted = false;
    while (!head.isEmpty()) {
        lineEnd = head.indexOf(QByteArrayView("\r\n"));
        const QByteArrayView line = lineEnd < 0 ? head : head.first(lineEnd);
        head = lineEnd < 0 ? QByteArrayView() : head.sliced(lineEnd + 2);
        const qsizetype colon = line.indexOf(':');
        // This refuses a line without a colon as well as one with an empty name.
        if (colon <= 0)
            return refused(QStringLiteral("handshake answer has a malformed header"));
        const QByteArrayView name = line.first(colon);
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (equalsIgnoringCase(name, "Upgrade"))
            upgrade = equalsIgnoringCase(value, "websocket");
        else if (equalsIgnoringCase(name, "Connection"))
            connectionUpgrade = listsToken(value, "upgrade");
        else if (equalsIgnoringCase(name, "Sec-WebSocket-Accept"))
            accepted = value == acceptKeyFor(key);
        else if (equalsIgnoringCase(name, "Sec-WebSocket-Extensions") && !value.isEmpty())
            return refused(QStringLiteral("server chose an extension that was not offered"));
        else if (equalsIgnoringCase(name, "Sec-WebSocket-Protocol") && !value.isEmpty())
            return refused(QStringLiteral("server chose a subprotocol that was not offered"));
    }
    if (!upgrade || !connectionUpgrade)
        return refused(QStringLiteral("handshake answer does not upgrade to websocket"));
    if (!accepted)
        return refused(QStringLiteral("handshake answer has a wrong Sec-WebSocket-Accept"));
    // The length includes the blank line. Bytes received after it already belong to the server's
    // first frames.
    return {HandshakeReply::Status::Accepted, end + 4, {}};
}

QByteArray clientFrame(Opcode opcode, QByteArrayView payload, quint32 mask)
{
    const qsizetype length = payload.size();
    QByteArray frame;
    // The longest header is 14 bytes: 2 fixed, 8 of extended length and 4 of mask.
    frame.reserve(14 + length);
    // The high bit marks the frame as final here; in the second byte the same bit says that the
    // payload is masked.
    frame.append(char(0x80 | quint8(opcode)));
    // The length must take its shortest form: 125 fits in the second byte itself, 300 is written
    // as 126 followed by 0x01 0x2C, and 65536 needs 127 with eight bytes.
    if (length < 126) {
        frame.append(char(0x80 | length));
    } else if (length <= 0xFFFF) {
        frame.append(char(0x80 | 126));
        frame.append(char(length >> 8));
        frame.append(char(length & 0xFF));
    } else {
        frame.append(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((quint64(length) >> shift) & 0xFF));
    }
    // The mask goes out high byte first, and the payload is combined with these same four bytes in
    // turn: with mask 0x01020304, payload bytes 0 and 4 are both XORed with 0x01.
    const std::array<char, 4> key{char(mask >> 24), char(mask >> 16), char(mask >> 8),
                                  char(mask)};
    frame.append(key.data(), key.size());
    const qsizetype start = frame.size();
    frame.resize(start + length);
    char *out = frame.data() + start;
    const char *in = payload.data();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = char(in[i] ^ key[size_t(i & 3)]);
    return frame;
}

QByteArray clientFrame(Opcode opcode, QByteArrayView payload)
{
    // The protocol wants an unpredictable mask for each frame, so a new one is drawn every time.
    return clientFrame(opcode, payload, QRandomGenerator::system()->generate());
}

QByteArray closePayload(quint16 code, QByteArrayView reason)
{
    QByteArray payload;
    payload.append(char(code >> 8));
    payload.append(char(code & 0xFF));
    // A control frame carries at most 125 bytes.
    payload.append(reason.first(qMin<qsizetype>(reason.size(), 123)));
    return payload;
}

FrameReader::FrameReader(qsizetype maxMessageBytes)
    : m_maxMessageBytes(maxMessageBytes)
{
}

void FrameReader::dropRead()
{
    // What was read already goes; what is left is at most the start of one frame.
    if (m_position > 0) {
        // next() only advances m_position, so a batch of small frames costs one shift of the
        // buffer here instead of one per frame.
        m_buffer.remove(0, m_position);
        m_position = 0;
    }
}

void FrameReader::append(QByteArrayView bytes)
{
    if (failed() || bytes.isEmpty())
        return;
    dropRead();
    m_buffer.append(bytes);
}

qint64 FrameReader::appendFrom(QIODevice &device, qint64 count)
{
    // A failed reader leaves the bytes in the device.
    if (failed() || count <= 0)
        return 0;
    dropRead();
    const qsizetype start = m_buffer.size();
    // Room for the full count is made first and then trimmed to what came. A read error of -1
    // leaves the buffer as it was and is passed on to the caller.
    m_buffer.resize(start + qsizetype(count));
    const qint64 got = device.read(m_buffer.data() + start, count);
    m_buffer.resize(start + qsizetype(qMax<qint64>(got, 0)));
    return got;
}

// Returns nullopt so that next() can fail in a single return statement. The code must not be 0,
// since failed() tests for that.
std::nullopt_t FrameReader::fail(quint16 code, const QString &why)
{
    m_failureCode = code;
    m_failureText = why;
    m_buffer.clear();
    m_position = 0;
    m_fragments.clear();
    return std::nullopt;
}

std::optional<Incoming> FrameReader::next()
{
    // A fragment that does not finish its message yields nothing, so the loop goes on to the next
    // frame. m_position moves only once a whole frame is there; until then each call parses the
    // same header again.
    while (!failed()) {
        const qsizetype available = m_buffer.size() - m_position;
        if (available < 2)
            return std::nullopt;
        const auto *bytes = reinterpret_cast<const uchar *>(m_buffer.constData()) + m_position;
        const bool final = bytes[0] & 0x80;
        const quint8 opcode = bytes[0] & 0x0F;
        const bool masked = bytes[1] & 0x80;
        const quint8 shortLength = bytes[1] & 0x7F;
        // These bits only have a meaning under an extension, and none is offered.
        if (bytes[0] & 0x70)
            return fail(kCloseProtocolError, QStringLiteral("reserved bits set"));
        if (masked)
            return fail(kCloseProtocolError, QStringLiteral("server frame is masked"));
        const bool control = opcode & 0x8;
        switch (Opcode(opcode)) {
        case Opcode::Continuation:
        case Opcode::Text:
        case Opcode::Binary:
        case Opcode::Close:
        case Opcode::Ping:
        case Opcode::Pong:
            break;
        default:
            return fail(kCloseProtocolError, QStringLiteral("unknown opcode %1").arg(opcode));
        }
        // Control frames may not be fragmented, and a short length of 126 or 127 would announce an
        // extended length they may not have.
        if (control && (!final || shortLength > 125))
            return fail(kCloseProtocolError, QStringLiteral("malformed control frame"));

        const int extra = shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0;
        const qsizetype headerLength = 2 + extra;
        if (available < headerLength)
            return std::nullopt;
        const quint64 length = extra ? readBigEndian(bytes + 2, extra) : shortLength;
        // The protocol keeps the top bit zero. Refusing it also lets the length fit qsizetype and
        // keeps the sum below from overflowing.
        if (length >> 63)
            return fail(kCloseProtocolError, QStringLiteral("frame length out of range"));
        // Refused on the header alone, before the payload is held.
        const quint64 heldBefore = opcode == quint8(Opcode::Continuation) ? m_fragments.size() : 0;
        // A continuation counts together with the fragments already held, so the limit covers the
        // whole message: with 3 MiB held and a limit of 4 MiB, a continuation of 2 MiB is refused.
        if (length + heldBefore > quint64(m_maxMessageBytes))
            return fail(kCloseTooBig, QStringLiteral("message too big"));
        if (quint64(available - headerLength) < length)
            return std::nullopt;

        // Points into m_buffer, so it holds only until the buffer changes; everything returned
        // below is a copy.
        const char *payload = m_buffer.constData() + m_position + headerLength;
        const auto payloadLength = qsizetype(length);
        m_position += headerLength + payloadLength;

        switch (Opcode(opcode)) {
        case Opcode::Text:
        case Opcode::Binary:
            if (m_inFragmentedMessage)
                return fail(kCloseProtocolError,
                            QStringLiteral("new message inside a fragmented one"));
            if (final)
                return Incoming{Incoming::Kind::Message, QByteArray(payload, payloadLength), 0};
            // A flag is needed because the first fragment may be empty, so the size of m_fragments
            // cannot tell whether a message is open.
            m_inFragmentedMessage = true;
            m_fragments = QByteArray(payload, payloadLength);
            break;
        case Opcode::Continuation:
            if (!m_inFragmentedMessage)
                return fail(kCloseProtocolError, QStringLiteral("continuation without a message"));
            m_fragments.append(payload, payloadLength);
            if (final) {
                m_inFragmentedMessage = false;
                return Incoming{Incoming::Kind::Message, std::exchange(m_fragments, {}), 0};
            }
            break;
        // Control frames may arrive between fragments. They are returned at once and leave the
        // unfinished message untouched.
        case Opcode::Ping:
            return Incoming{Incoming::Kind::Ping, QByteArray(payload, payloadLength), 0};
        case Opcode::Pong:
            return Incoming{Incoming::Kind::Pong, QByteArray(payload, payloadLength), 0};
        case Opcode::Close: {
            // A close payload is either empty, which leaves the code at 0, or starts with a
            // two-byte code; a single byte can be neither.
            if (payloadLength == 1)
                return fail(kCloseProtocolError, QStringLiteral("malformed close frame"));
            quint16 code = 0;
            if (payloadLength >= 2) {
                code = quint16(readBigEndian(reinterpret_cast<const uchar *>(payload), 2));
                if (!isValidCloseCode(code))
                    return fail(kCloseProtocolError,
                                QStringLiteral("invalid close code %1").arg(code));
            }
            const QByteArray reason =
                payloadLength > 2 ? QByteArray(payload + 2, payloadLength - 2) : QByteArray();
            return Incoming{Incoming::Kind::Close, reason, code};
        }
        }
    }
    // Reached only when the reader had already failed before this call.
    return std::nullopt;
}

} // namespace tamiro::websocket
