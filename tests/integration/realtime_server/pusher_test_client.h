#pragma once

// A bare Pusher protocol client for tests: a real QWebSocket that records every frame it
// receives, with small helpers to wait for frames and to send the protocol's messages.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebSocket>

class PusherTestClient : public QObject {
    Q_OBJECT
public:
    explicit PusherTestClient(QObject *parent = nullptr);
    ~PusherTestClient() override;

    // Opens the socket; true once the handshake has succeeded.
    bool open(const QUrl &url, int timeoutMs = 15000);
    // Opens and waits for "pusher:connection_established"; socketId() is set then.
    bool connectTo(const QUrl &url, int timeoutMs = 15000);
    QString socketId() const { return m_socketId; }

    void sendText(const QString &text);
    void sendJson(const QJsonObject &frame);
    void subscribe(const QString &channel, const QString &auth = {},
                   const QString &channelData = {});
    void unsubscribe(const QString &channel);
    void trigger(const QString &channel, const QString &event, const QJsonObject &data);

    // Every frame received so far, decoded; frames that are not JSON objects are kept as
    // {"raw": text}.
    const QList<QJsonObject> &frames() const { return m_frames; }
    QList<QJsonObject> framesOf(const QString &event, const QString &channel = {}) const;
    bool waitFor(const QString &event, const QString &channel = {}, int count = 1,
                 int timeoutMs = 15000);
    // A ping answered by a pong: everything the server wrote to this socket before it read
    // the ping has arrived by then.
    bool sync(int timeoutMs = 15000);
    void clearFrames() { m_frames.clear(); }
    // Answer the server's "pusher:ping" with "pusher:pong", as a live client does.
    void setAnswerPings(bool answer) { m_answerPings = answer; }

    bool isConnected() const;
    bool waitForDisconnected(int timeoutMs = 15000);
    int closeCode() const { return int(m_socket.closeCode()); }
    QWebSocket &socket() { return m_socket; }

    // The frame's "data" as an object, decoding it when it is JSON text.
    static QJsonObject dataOf(const QJsonObject &frame);

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_frames;
    QString m_socketId;
    bool m_disconnected = false;
    bool m_answerPings = false;
    bool m_wasConnected = false;
};
