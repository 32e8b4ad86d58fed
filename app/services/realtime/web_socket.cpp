#include "web_socket.h"

#include <QTcpSocket>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include <utility>

namespace tamiro {

using websocket::clientFrame;
using websocket::closePayload;
using websocket::HandshakeReply;
using websocket::Incoming;
using websocket::Opcode;

WebSocket::WebSocket(Options options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_reader(options.maxMessageBytes)
{
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(options.restAfterRead);
    connect(&m_restTimer, &QTimer::timeout, this, &WebSocket::onRestOver);
}

WebSocket::~WebSocket()
{
    // The socket goes with us; nothing it reports on the way may reach a half-destroyed object.
    if (QAbstractSocket *socket = m_socket) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
}

void WebSocket::open(const QUrl &url)
{
    if (m_state != State::Idle)
        return;
    m_secure = url.scheme() == QLatin1String("wss");
    QString unavailable;
    if (!m_secure && url.scheme() != QLatin1String("ws"))
        unavailable = QStringLiteral("not a WebSocket address: ") + url.scheme();
#if QT_CONFIG(ssl)
    else if (m_secure && !QSslSocket::supportsSsl())
        unavailable = QStringLiteral("TLS is not available");
#else
    else if (m_secure)
        unavailable = QStringLiteral("TLS is not available");
#endif
    if (!unavailable.isEmpty()) {
        m_state = State::Closed;
        // Reported from the event loop, as every other outcome of open() is.
        QMetaObject::invokeMethod(
            this, [this, unavailable] { reportFailure(unavailable); }, Qt::QueuedConnection);
        return;
    }

    QAbstractSocket *socket = nullptr;
#if QT_CONFIG(ssl)
    if (m_secure) {
        auto *tls = new QSslSocket(this);
        connect(tls, &QSslSocket::encrypted, this, &WebSocket::onConnected);
        socket = tls;
    }
#endif
    if (!socket) {
        socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::connected, this, &WebSocket::onConnected);
    }
    m_socket = socket;
    connect(socket, &QIODevice::readyRead, this, &WebSocket::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &WebSocket::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this, &WebSocket::onDisconnected);

    m_state = State::Connecting;
    m_key = websocket::newHandshakeKey();
    m_handshake = websocket::handshakeRequest(url, m_key);
#if QT_CONFIG(ssl)
    if (m_secure) {
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(url.host(), quint16(url.port(443)));
        return;
    }
#endif
    socket->connectToHost(url.host(), quint16(url.port(80)));
}

void WebSocket::onConnected()
{
    if (m_state != State::Connecting)
        return;
    // Small frames go out at once rather than waiting to be joined.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_state = State::Handshaking;
    const QByteArray request = std::exchange(m_handshake, {});
    if (!write(request))
        reportFailure(QStringLiteral("could not send the handshake: ") + m_socket->errorString());
}

bool WebSocket::sendText(QByteArrayView utf8)
{
    return isOpen() && write(clientFrame(Opcode::Text, utf8));
}

bool WebSocket::write(const QByteArray &frame)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    return m_socket->write(frame) == frame.size();
}

void WebSocket::close(quint16 code)
{
    if (m_state == State::Open) {
        write(clientFrame(Opcode::Close, closePayload(code)));
        // Out now: the owner may delete us, and the socket with us, right after this.
        m_socket->flush();
        m_state = State::Closing;
        m_restTimer.stop();
        m_socket->disconnectFromHost();
    } else if (m_state == State::Connecting || m_state == State::Handshaking) {
        abort();
    }
}

void WebSocket::abort()
{
    m_restTimer.stop();
    m_resting = false;
    if (m_state != State::Idle)
        m_state = State::Closed;
    if (QAbstractSocket *socket = m_socket)
        socket->abort();
}

void WebSocket::onReadyRead()
{
    // While resting, what arrives waits in the socket for the end of the rest.
    if (!m_resting)
        readAvailable(AfterRead::Rest);
}

void WebSocket::readAvailable(AfterRead after)
{
    if (!m_socket)
        return;
    const qint64 available = m_socket->bytesAvailable();
    if (available <= 0)
        return;
    if (m_state == State::Handshaking) {
        m_handshake += m_socket->read(available);
        readHandshake();
        return;
    }
    if (m_state != State::Open) {
        // After our close frame, nothing more is read.
        m_socket->read(available);
        return;
    }
    // Exactly what is buffered: the socket is not asked for more, which would have it
    // listen again while resting.
    m_reader.appendFrom(*m_socket, available);
    handleReceived(after);
}

void WebSocket::handleReceived(AfterRead after)
{
    QPointer self(this);
    emit dataReceived();
    if (!self || m_state != State::Open)
        return;
    handleFrames();
    if (self && m_state == State::Open && after == AfterRead::Rest)
        rest();
}

void WebSocket::readHandshake()
{
    const HandshakeReply reply = websocket::readHandshakeReply(m_handshake, m_key);
    switch (reply.status) {
    case HandshakeReply::Status::Incomplete:
        return;
    case HandshakeReply::Status::Refused:
        reportFailure(reply.error);
        abort();
        return;
    case HandshakeReply::Status::Accepted:
        break;
    }
    // The server's first frames may have come with its answer.
    m_reader.append(QByteArrayView(m_handshake).sliced(reply.length));
    m_handshake.clear();
    m_state = State::Open;
    QPointer self(this);
    emit opened();
    if (self && m_state == State::Open && m_reader.pendingBytes() > 0)
        handleReceived(AfterRead::Rest);
}

void WebSocket::handleFrames()
{
    QPointer self(this);
    while (std::optional<Incoming> incoming = m_reader.next()) {
        switch (incoming->kind) {
        case Incoming::Kind::Message:
            emit messageReceived(incoming->payload);
            if (!self || m_state != State::Open)
                return;
            break;
        case Incoming::Kind::Ping:
            write(clientFrame(Opcode::Pong, incoming->payload));
            break;
        case Incoming::Kind::Pong:
            break;
        case Incoming::Kind::Close:
            // Answered with the same code; then the connection ends.
            write(clientFrame(Opcode::Close, incoming->closeCode
                                                 ? closePayload(incoming->closeCode)
                                                 : QByteArray()));
            m_state = State::Closing;
            m_socket->disconnectFromHost();
            return;
        }
    }
    if (m_reader.failed()) {
        write(clientFrame(Opcode::Close, closePayload(m_reader.failureCode(),
                                                      m_reader.failureText().toUtf8())));
        m_state = State::Closing;
        m_socket->disconnectFromHost();
    }
}

void WebSocket::rest()
{
    if (m_options.restAfterRead.count() <= 0)
        return;
    m_resting = true;
    // A plain socket stops reading from the system as soon as it holds a byte; a TLS socket
    // reads and decrypts on, and only our handling waits.
    if (!m_secure)
        m_socket->setReadBufferSize(1);
    m_restTimer.start();
}

void WebSocket::onRestOver()
{
    m_resting = false;
    if (!m_socket || m_state != State::Open)
        return;
    if (!m_secure)
        m_socket->setReadBufferSize(0);
    // What the socket holds is handled now, without resting again: if more waits in the
    // system, the socket reads all of it when it next listens, and that read starts the next
    // rest.
    readAvailable(AfterRead::Listen);
}

void WebSocket::onSocketError(QAbstractSocket::SocketError error)
{
    // The server closing its end after a close frame is the expected ending.
    if (m_state == State::Closing && error == QAbstractSocket::RemoteHostClosedError)
        return;
    reportFailure(m_socket ? m_socket->errorString() : QStringLiteral("socket error"));
}

void WebSocket::onDisconnected()
{
    m_restTimer.stop();
    m_resting = false;
    m_state = State::Closed;
    if (m_reported)
        return;
    m_reported = true;
    emit closed();
}

void WebSocket::reportFailure(const QString &why)
{
    if (m_reported)
        return;
    m_reported = true;
    emit failed(why);
}

} // namespace tamiro
