#pragma once

// The client side of the WebSocket wire protocol (version 13), without a socket: the opening
// handshake and the frames, so that each rule can be checked on bytes alone.
//
// Only what the realtime client needs: no extensions and no subprotocols are offered, so a
// server that picks either is refused; messages are handed over as their bytes, text and
// binary alike (every reader of the text checks its UTF-8 itself).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <optional>

class QIODevice;

namespace tamiro::websocket {

// A fresh Sec-WebSocket-Key: 16 random bytes in base64.
QByteArray newHandshakeKey();

// The Sec-WebSocket-Accept a server must answer to `key`.
QByteArray acceptKeyFor(QByteArrayView key);

// The upgrade request for a ws:// or wss:// address.
QByteArray handshakeRequest(const QUrl &url, QByteArrayView key);

// The server's answer to the upgrade, read from the bytes received so far.
struct HandshakeReply {
    enum class Status { Incomplete, Accepted, Refused };
    Status status = Status::Incomplete;
    qsizetype length = 0; // bytes of the answer (status line and headers), when complete
    QString error;        // why it was refused
};
// The longest answer accepted: status line and headers.
inline constexpr qsizetype kMaxHandshakeReplyBytes = 16 * 1024;
HandshakeReply readHandshakeReply(QByteArrayView received, QByteArrayView key);

enum class Opcode : quint8 {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
};

// Close codes the client sends.
inline constexpr quint16 kCloseNormal = 1000;
inline constexpr quint16 kCloseProtocolError = 1002;
inline constexpr quint16 kCloseTooBig = 1009;

// One frame as a client sends it: final, masked with `mask`.
QByteArray clientFrame(Opcode opcode, QByteArrayView payload, quint32 mask);
// The same with a random mask.
QByteArray clientFrame(Opcode opcode, QByteArrayView payload);
// The payload of a close frame: the code, then the reason.
QByteArray closePayload(quint16 code, QByteArrayView reason = {});

// What the server's frames come to, one at a time.
struct Incoming {
    enum class Kind { Message, Ping, Pong, Close };
    Kind kind = Kind::Message;
    QByteArray payload;      // the message, or the control frame's application data
    quint16 closeCode = 0;   // of a close frame; 0 when it had none
};

// Reads the server's frames from a byte stream, incrementally: bytes go in as they arrive, and
// each complete message or control frame comes out once. A message larger than the limit is
// refused as soon as its header announces it, before its payload is held.
class FrameReader
{
public:
    explicit FrameReader(qsizetype maxMessageBytes);

    void append(QByteArrayView bytes);
    // Reads up to `count` bytes of `device` straight into the reader; what read() returned.
    qint64 appendFrom(QIODevice &device, qint64 count);
    // The next complete message or control frame; nullopt when more bytes are needed or the
    // stream broke the protocol (then failed() says so and nothing more comes out).
    std::optional<Incoming> next();

    bool failed() const { return m_failureCode != 0; }
    // The close code that the failure calls for (1002 or 1009), and why.
    quint16 failureCode() const { return m_failureCode; }
    const QString &failureText() const { return m_failureText; }
    // Bytes received and not yet read as a frame.
    qsizetype pendingBytes() const { return m_buffer.size() - m_position; }

private:
    std::nullopt_t fail(quint16 code, const QString &why);
    void dropRead();

    qsizetype m_maxMessageBytes;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    // The message being put together from fragments.
    QByteArray m_fragments;
    bool m_inFragmentedMessage = false;
    quint16 m_failureCode = 0;
    QString m_failureText;
};

} // namespace tamiro::websocket
