/*
 * Records each incoming text frame as a JSON object and answers a test's questions by searching
 * that list. The handlers connected in the constructor fill the shared state, and they run only
 * while an event loop turns, which in these methods happens inside QTest::qWaitFor. Each wait
 * checks the recorded state, not a signal, so something that arrived before the wait began still
 * counts. Outgoing protocol messages are built as objects and pass through sendJson to sendText.
 */
#include "pusher_test_client.h"

#include <QJsonDocument>
#include <QTest>

PusherTestClient::PusherTestClient(QObject *parent)
    : QObject(parent)
{
    // Connected before opening: the server's first frame can arrive with the handshake.
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        // Invalid text gives a null document and an array is not an object either, so both are
        // kept under "raw", where a search for a named event does not find them.
        QJsonObject frame =
            doc.isObject() ? doc.object() : QJsonObject{{QStringLiteral("raw"), text}};
        if (frame.value(QStringLiteral("event")).toString() ==
            QLatin1String("pusher:connection_established"))
            m_socketId = dataOf(frame).value(QStringLiteral("socket_id")).toString();
        // The pong is sent before the ping is recorded, so a test that sees the ping knows it has
        // already been answered.
        if (m_answerPings &&
            frame.value(QStringLiteral("event")).toString() == QLatin1String("pusher:ping"))
            sendJson({{QStringLiteral("event"), QStringLiteral("pusher:pong")},
                      {QStringLiteral("data"), QJsonObject{}}});
        m_frames.append(frame);
    });
    connect(&m_socket, &QWebSocket::connected, this, [this] { m_wasConnected = true; });
    connect(&m_socket, &QWebSocket::disconnected, this, [this] { m_disconnected = true; });
}

PusherTestClient::~PusherTestClient()
{
    // Ends the connection while the members used by the handlers still exist: m_socket is declared
    // first and therefore destroyed last.
    m_socket.abort();
}

bool PusherTestClient::open(const QUrl &url, int timeoutMs)
{
    // Only the flags start afresh. Recorded frames and the socket id survive a second open, so
    // call clearFrames() before reusing a client with connectTo().
    m_disconnected = false;
    m_wasConnected = false;
    m_socket.open(url);
    // A server that refuses the connection may close it right after the handshake.
    return QTest::qWaitFor([this] { return m_wasConnected || m_disconnected; }, timeoutMs) &&
           m_wasConnected;
}

bool PusherTestClient::connectTo(const QUrl &url, int timeoutMs)
{
    // Each step gets the whole timeout, so the call can take up to twice timeoutMs.
    return open(url, timeoutMs) &&
           waitFor(QStringLiteral("pusher:connection_established"), {}, 1, timeoutMs);
}

void PusherTestClient::sendText(const QString &text)
{
    m_socket.sendTextMessage(text);
}

void PusherTestClient::sendJson(const QJsonObject &frame)
{
    sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void PusherTestClient::subscribe(const QString &channel, const QString &auth,
                                 const QString &channelData)
{
    QJsonObject data{{QStringLiteral("channel"), channel}};
    // An empty argument leaves the member out altogether; the server sees it as missing, not as
    // empty text.
    if (!auth.isEmpty())
        data.insert(QStringLiteral("auth"), auth);
    if (!channelData.isEmpty())
        data.insert(QStringLiteral("channel_data"), channelData);
    sendJson({{QStringLiteral("event"), QStringLiteral("pusher:subscribe")},
              {QStringLiteral("data"), data}});
}

void PusherTestClient::unsubscribe(const QString &channel)
{
    sendJson({{QStringLiteral("event"), QStringLiteral("pusher:unsubscribe")},
              {QStringLiteral("data"), QJsonObject{{QStringLiteral("channel"), channel}}}});
}

void PusherTestClient::trigger(const QString &channel, const QString &event,
                               const QJsonObject &data)
{
    sendJson({{QStringLiteral("event"), event},
              {QStringLiteral("channel"), channel},
              {QStringLiteral("data"), data}});
}

QList<QJsonObject> PusherTestClient::framesOf(const QString &event, const QString &channel) const
{
    QList<QJsonObject> result;
    for (const QJsonObject &frame : m_frames) {
        if (frame.value(QStringLiteral("event")).toString() == event &&
            (channel.isEmpty() || frame.value(QStringLiteral("channel")).toString() == channel))
            result.append(frame);
    }
    return result;
}

bool PusherTestClient::waitFor(const QString &event, const QString &channel, int count,
                               int timeoutMs)
{
    // The count covers all recorded frames since the last clearFrames(), so waiting for a second
    // occurrence takes count 2.
    return QTest::qWaitFor([&] { return framesOf(event, channel).size() >= count; }, timeoutMs);
}

bool PusherTestClient::sync(int timeoutMs)
{
    // Counting first keeps old pongs from satisfying the wait: with two recorded, it waits for a
    // third.
    const auto pongs = framesOf(QStringLiteral("pusher:pong")).size();
    sendJson({{QStringLiteral("event"), QStringLiteral("pusher:ping")},
              {QStringLiteral("data"), QJsonObject{}}});
    return waitFor(QStringLiteral("pusher:pong"), {}, int(pongs + 1), timeoutMs);
}

bool PusherTestClient::isConnected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState && !m_disconnected;
}

bool PusherTestClient::waitForDisconnected(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_disconnected; }, timeoutMs);
}

QJsonObject PusherTestClient::dataOf(const QJsonObject &frame)
{
    const QJsonValue data = frame.value(QStringLiteral("data"));
    if (data.isObject())
        return data.toObject();
    // Data that is neither an object nor JSON text of one, such as a number, ends up as an empty
    // object.
    return QJsonDocument::fromJson(data.toString().toUtf8()).object();
}
