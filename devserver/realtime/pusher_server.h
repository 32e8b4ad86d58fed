#pragma once

// The devserver's realtime side: a WebSocket server speaking the Pusher Channels protocol v7
// on "/app/{appKey}", sharing the HTTP server's port.
//
// Ownership: DevServer creates one PusherServer and attaches it to its QHttpServer; REST
// handlers call broadcast() after every change, and the channel-authorisation route calls
// authorize() once it has checked that the user may join the channel.

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QAbstractHttpServer;
class QWebSocket;

namespace tamiro::devserver {

class PusherServer : public QObject {
    Q_OBJECT
public:
    PusherServer(QString appKey, QByteArray appSecret, QObject *parent = nullptr);
    ~PusherServer() override;

    // Takes over the WebSocket connections the HTTP server hands on. The HTTP server must
    // also have a route for "/app/<key>" (QHttpServer only hands upgrades over for paths it
    // routes).
    void attach(QAbstractHttpServer *server);

    // Sends `event` with `data` (JSON-encoded into the frame's "data" text, as Pusher does) to
    // every subscriber of `channel`, except the connection whose socket id is `exceptSocketId`.
    void broadcast(const QString &channel, const QString &event, const QJsonObject &data,
                   const QString &exceptSocketId = {});

    // Whom an authorisation was issued to: the user and a key of the credential that asked
    // (the API token's hash). Kept with the socket, so access can end with membership or
    // sign-out, and client events on the channel are checked against the user.
    struct Grant {
        QString userId;
        QString credential;
    };

    // The answer of the channel-authorisation endpoint for a user that may join: {"auth":
    // "<key>:<hex hmac-sha256>"} and, for presence channels, "channel_data" (the JSON text of
    // {"user_id": "...", "user_info": {...}}) signed together with it. Returns nullopt when the
    // socket id is not one of this server's open connections, when the channel name is not
    // valid, and for a presence channel without a "user_id" in `presenceData`.
    std::optional<QJsonObject> authorize(const QString &socketId, const QString &channel,
                                         const std::optional<QJsonObject> &presenceData = {},
                                         const Grant &grant = {});

    // Access ends: the subscriptions of `channel` granted to `userId` (every one when empty)
    // are dropped without a word on the wire (the socket simply stops receiving the channel),
    // and the socket's earlier authorisation for it no longer subscribes.
    void revokeChannel(const QString &channel, const QString &userId = {});
    // The same for every channel authorised under `credential` (a signed-out token).
    void revokeCredential(const QString &credential);

    // Decides whether the presence member `memberId` is shown to `viewerId` on a presence
    // channel (the subscription list, member_added/removed and relayed client events). Unset,
    // every member sees every other.
    using PresenceVisibility = std::function<bool(const QString &channel, const QString &viewerId,
                                                  const QString &memberId)>;
    void setPresenceVisibility(PresenceVisibility visible);

    // Channels one connection may be subscribed to at once (default 100); a subscription beyond
    // is answered with "pusher:error" and not made.
    void setMaxSubscriptionsPerConnection(int count);

    // --- test mode -------------------------------------------------------------------------
    // Closes every open WebSocket (the clients see a dropped connection).
    void dropAllConnections();
    // When false, new connections never receive "pusher:connection_established".
    void setSendConnectionEstablished(bool send);
    // When false, a client's "pusher:ping" gets no "pusher:pong": the connection looks alive
    // to the server but dead to a client that waits for the answer.
    void setAnswerPings(bool answer);
    int connectionCount() const;
    // Idle handling: after `activity` without a frame from a client the server pings it, and
    // closes the connection (4201) when nothing arrives within `pongWait` after that. The
    // announced "activity_timeout" follows `activity` (whole seconds, at least 1).
    void setActivityTimeouts(std::chrono::milliseconds activity,
                             std::chrono::milliseconds pongWait);
    // Client events accepted per connection within `window` (default 10 per second).
    void setClientEventRateLimit(int count, std::chrono::milliseconds window);
    // Members currently in a presence channel: user id -> user info.
    QHash<QString, QJsonObject> presenceMembers(const QString &channel) const;
    // Connections currently subscribed to `channel` (0 for a channel nobody is on).
    int subscriberCount(const QString &channel) const;

signals:
    // Emitted after a client event ("client-...") has been relayed.
    void clientEventRelayed(const QString &channel, const QString &event);

private:
    class Private;
    Private *d;
};

} // namespace tamiro::devserver
