#pragma once

// A WebSocket client connection (ws:// over TCP, wss:// over TLS) for the realtime client.
//
// Messages come out as their bytes, and the socket is read in batches while a burst lasts:
// after a read it rests for a moment before reading again, so that a run of small frames is
// read and handled together rather than with one wake-up each. A frame that arrives after a
// quiet spell is still read at once; a burst's frames wait at most the rest.

#include "services/realtime/web_socket_protocol.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace tamiro {

class WebSocket : public QObject
{
    Q_OBJECT

public:
    struct Options {
        // Larger messages are refused on their frame header and the connection is closed.
        qsizetype maxMessageBytes = 4 * 1024 * 1024;
        // How long reading pauses after a read; zero reads whenever data arrives.
        std::chrono::milliseconds restAfterRead{1};
    };

    explicit WebSocket(Options options, QObject *parent = nullptr);
    ~WebSocket() override;

    // Connects and performs the opening handshake; opened() or failed() follows.
    void open(const QUrl &url);
    bool isOpen() const { return m_state == State::Open; }
    // Sends one text message; false when the connection is not open or the socket refused it.
    bool sendText(QByteArrayView utf8);
    // Ends the connection politely: a close frame, then the socket is closed.
    void close(quint16 code = websocket::kCloseNormal);
    // Drops the connection at once.
    void abort();

signals:
    void opened();
    // One whole message, text or binary.
    void messageReceived(const QByteArray &message);
    // Bytes arrived from the server: a sign of life, whatever they hold.
    void dataReceived();
    // The connection could not be made or broke: transport errors and refused handshakes.
    void failed(const QString &why);
    // The connection has ended (after a close handshake, a protocol fault, or the socket's end).
    void closed();

private:
    enum class State { Idle, Connecting, Handshaking, Open, Closing, Closed };

    void onConnected();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    enum class AfterRead { Rest, Listen };
    void readAvailable(AfterRead after);
    // What the reader holds: a sign of life, then its frames.
    void handleReceived(AfterRead after);
    void readHandshake();
    void handleFrames();
    void rest();
    void onRestOver();
    bool write(const QByteArray &frame);
    void reportFailure(const QString &why);

    Options m_options;
    QPointer<QAbstractSocket> m_socket;
    bool m_secure = false;
    State m_state = State::Idle;
    QByteArray m_key;
    QByteArray m_handshake; // the server's answer so far
    websocket::FrameReader m_reader;
    QTimer m_restTimer;
    bool m_resting = false;
    bool m_reported = false; // failed() or closed() has been emitted
};

} // namespace tamiro
