#pragma once

#include "services/deployment_settings.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/reconnect_backoff.h"
#include "services/realtime/room_lease.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tamiro {

class ApiClient;
class TokenStorage;
class WebSocket;

namespace realtime_detail {
class ConnectSignal;
struct IncomingFrame;
} // namespace realtime_detail

// The timings of the realtime client. The defaults are the product's; tests shorten them so
// that nothing waits through real seconds.
struct RealtimeOptions {
    std::chrono::milliseconds connectTimeout{10000};      // wait for connection_established
    std::chrono::milliseconds pingInterval{30000};        // own keep-alive
    std::chrono::milliseconds pongTimeout{10000};         // answer to it; else the link is dead
    std::chrono::milliseconds reconnectDelay{5000};       // first retry after a lost connection
    std::chrono::milliseconds reconnectMaxDelay{60000};   // while the server keeps failing
    std::chrono::milliseconds statusBroadcastDelay{300};  // own status after joining presence
    std::chrono::milliseconds typingRepublishDelay{5200}; // second typing-stream publication
    // Monotonic milliseconds for the age of typing notices; empty: the steady clock.
    std::function<qint64()> clock;
    // The jitter of the retry delays (see ReconnectBackoff); empty: random.
    ReconnectBackoff::RandomSource reconnectJitter;
    // The id this device announces and reports. Empty: this run's id, made once per start of
    // the application, so that a new sign-in in the same run stays the same device.
    QString deviceId;
};

// Somebody typing in a room, as listed by RealtimeService::typingUsersForRoom.
struct TypingUser {
    qint64 userId = 0;
    QString name;
    friend bool operator==(const TypingUser &, const TypingUser &) = default;
};

// The realtime client: one WebSocket connection to the channel server (Pusher protocol 7),
// opened lazily by the first subscription. Private and presence channels are authorised
// through the tenant service; a lost connection is re-opened after a delay and the channels
// subscribed at that moment are subscribed again, in order. Application frames are published
// as RealtimeEvent on `eventReceived`; presence members, away status across the user's
// devices and typing notices are tracked here too.
//
// Streams are signals delivered asynchronously: every publication is queued and reaches the
// listeners in a later turn of the event loop, in order. There is no replay; read the
// current*() getters for the state at the moment you start listening.
//
// Lifetime: one instance per signed-in session. `disconnect()` (sign-out) ends the instance
// for good: it never connects again and its event and presence streams report the end
// (`eventsClosed`, `presenceClosed`). A later sign-in in the same run gets a fresh instance
// from realtimeServiceProvider (see realtime_providers.h), so listeners re-attach through the
// provider rather than keeping a pointer across sign-outs.
//
// All methods run on the thread that owns the object (the UI thread). The asynchronous
// operations never fail towards the caller: failures are logged with the "[Realtime]" tag.
class RealtimeService : public QObject {
    Q_OBJECT
    Q_PROPERTY(ConnectionState connectionState READ connectionState NOTIFY connectionStateChanged)
public:
    // Where the connection stands. Disconnected: no connection is wanted yet (nothing was
    // subscribed) or any more (after sign-out, or a first connection that failed).
    enum class ConnectionState { Disconnected, Connecting, Connected, WaitingToRetry };
    Q_ENUM(ConnectionState)

    static inline const QString onlineChannel = QStringLiteral("presence-online");
    static inline const QString roomChannelPrefix = QStringLiteral("private-room.");
    static inline const QString userChannelPrefix = QStringLiteral("private-user.");

    RealtimeService(ApiClient &api, TokenStorage &tokens, DeploymentSettings settings,
                    RealtimeOptions options = {}, QObject *parent = nullptr);
    ~RealtimeService() override;

    // The socket address: wss on port 443 for an https service origin; ws on the origin's own
    // host and port for an http (loopback development) origin.
    QUrl wsUrl() const;

    // A claim on the room's channel: subscribed with the first holder, unsubscribed when the
    // last lease is released. Every part of the application that listens to a room holds one.
    [[nodiscard]] RoomLease acquireRoom(qint64 roomId);
    // How many leases hold the room's channel now (0 when none).
    int roomHolders(qint64 roomId) const { return m_roomHolders.value(roomId); }

    // Subscriptions. The returned task finishes when the subscription has been made or has
    // failed (failures are logged, never thrown); callers may ignore it. Rooms are subscribed
    // through leases; these are the protocol operations underneath.
    QCoro::Task<> subscribeRoom(qint64 roomId);
    QCoro::Task<> subscribeUser(qint64 userId);
    // Also announces the own status a moment after the subscription (without waiting for it).
    QCoro::Task<> subscribeOnline();
    void unsubscribeRoom(qint64 roomId);
    void unsubscribeUser(qint64 userId);

    // Ends this instance's connection for good (sign-out).
    void disconnect();

    bool isConnected() const { return m_socketId.has_value(); }
    ConnectionState connectionState() const { return m_state; }
    // Whether a connection was confirmed at least once (a later loss is a lost connection,
    // not a first one that has not come up yet).
    bool hasConnectedBefore() const { return m_hasConnectedBefore; }
    // The network came back or the machine woke up: a retry that is waiting runs now, and a
    // connection that looks alive is checked with a ping (after sleep it may be long dead).
    void reconnectNow();
    bool isClosed() const { return m_closed; }
    // The channels subscribed or being subscribed, in the order their subscriptions began.
    QStringList subscribedChannels() const { return m_subscribed; }

    // --- presence, away and typing -----------------------------------------------------
    // Set from the sign-in state; never cleared.
    void setMyUserId(qint64 userId) { m_myUserId = userId; }
    std::optional<qint64> myUserId() const { return m_myUserId; }
    // 32 lowercase hex digits from a secure random source, fixed for the life of this
    // instance (see RealtimeOptions::deviceId).
    QString myDeviceId();
    static QString generateDeviceId();
    bool myAway() const { return m_myAway; }
    // Stores the own away flag; when it changed, announces it on "presence-online".
    void setMyAway(bool away);
    // Sends a typing notice for the own user on the room's channel (only while subscribed).
    void sendTyping(qint64 roomId, const QString &userName);

    QSet<qint64> currentOnlineUsers() const;
    QSet<qint64> currentAwayUsers() const { return m_awayUsers; }
    // Users whose last typing notice in the room is under six seconds old, in the order of
    // their first notice.
    QList<TypingUser> typingUsersForRoom(qint64 roomId) const;
    // The room's members as the client last read them: typing notices from anyone else are
    // ignored from now on, and those held are dropped. Until a room's members are known, its
    // notices are taken as the server relays them (it relays only its members').
    void setRoomMembers(qint64 roomId, const QSet<qint64> &userIds);

    bool isEventStreamClosed() const { return m_eventsClosed; }
    bool isPresenceStreamClosed() const { return m_presenceClosed; }

signals:
    // The event stream and its end (after disconnect).
    void eventReceived(const tamiro::RealtimeEvent &event);
    void eventsClosed();
    // The presence member stream: every presence channel's member set, after each change;
    // `onlineUsersChanged` is the same publication reduced to "presence-online".
    void presenceMembersChanged(const QHash<QString, QSet<qint64>> &members);
    void onlineUsersChanged(const QSet<qint64> &users);
    void presenceClosed();
    // The away stream: the whole set, whenever a user enters or leaves it.
    void awayUsersChanged(const QSet<qint64> &users);
    // A room id, when a typing notice was recorded there and again when it is about to expire.
    void typingChanged(qint64 roomId);
    void connectionStateChanged(tamiro::RealtimeService::ConnectionState state);
    // A connection is back after an earlier one was lost (never for the first connection): the
    // channels held at the loss are subscribed again, so what was missed in between can be
    // fetched now without missing what comes next.
    void resumed();

private:
    friend struct RealtimeServiceTestAccess;
    friend class RoomLease;
    void releaseRoom(qint64 roomId);
    struct ChannelAuth {
        QString auth;
        std::optional<QString> channelData;
    };

    // connection (realtime_service.cpp)
    QCoro::Task<> ensureConnected();
    QCoro::Task<std::optional<ChannelAuth>> authForChannel(QString channel);
    QCoro::Task<> subscribe(QString channel);
    void unsubscribe(const QString &channel);
    void send(const QByteArray &frame);
    void onMessage(const QByteArray &raw);
    void dispatch(const realtime_detail::IncomingFrame &frame);
    void openSocket();
    void dropSocket(WebSocket *socket, bool abort);
    void onSocketLost(WebSocket *socket, const QString &why);
    void scheduleReconnect(const QString &why);
    void startRetryTimer();
    void updateState();
    void onConnectionConfirmed();
    void onChannelConfirmed(const QString &channel);
    void finishResumeWhenConfirmed();
    void finishResume();
    void sendPing();
    void onPongMissed();
    QCoro::Task<> restore();
    void scheduleStatusBroadcast();
    void publishEvent(RealtimeEvent event);
    void deliverPublishedEvents();

    // presence, away and typing (realtime_presence.cpp)
    void onPresenceSubscribed(const QString &channel, const QJsonObject &data);
    void onMemberAdded(const QString &channel, const QJsonObject &data);
    void onMemberRemoved(const QString &channel, const QJsonObject &data);
    void onClientStatus(const realtime_detail::IncomingFrame &frame);
    void onTyping(const realtime_detail::IncomingFrame &frame);
    void recomputeUserAway(qint64 userId);
    void broadcastMyStatus();
    void publishPresenceMembers();
    void publishAwayUsers();
    qint64 now() const;

    ApiClient &m_api;
    TokenStorage &m_tokens;
    DeploymentSettings m_settings;
    RealtimeOptions m_options;

    QPointer<WebSocket> m_socket;
    std::optional<QString> m_socketId;
    QTimer m_pingTimer;
    bool m_connecting = false;
    std::shared_ptr<realtime_detail::ConnectSignal> m_connectSignal;
    bool m_closed = false;
    QStringList m_subscribed;
    QHash<qint64, int> m_roomHolders;
    // Channels that were subscribed when the connection was lost, waiting for the restore.
    QStringList m_restoreList;
    QTimer m_restoreTimer;
    bool m_restoring = false;
    ConnectionState m_state = ConnectionState::Disconnected;
    bool m_hasConnectedBefore = false;
    // Failed attempts since the last confirmed connection; chooses the next retry delay.
    int m_failures = 0;
    ReconnectBackoff m_backoff;
    QTimer m_pongTimer;
    // A connection was lost since the last `resumed`: the next restore announces itself once
    // its channels are confirmed (or after a time limit, should one never be).
    bool m_resumePending = false;
    QSet<QString> m_confirmedChannels; // on the current socket
    QTimer m_resumeTimer;
    bool m_eventsClosed = false;
    // Events published and not yet delivered, oldest first. One delivery takes all that
    // arrived meanwhile: a burst read from the socket in one go is delivered at once. The
    // delivery runs when the loop is about to wait again, after the frames that woke it: no
    // extra pass through the kernel (a posted call writes to the loop's wake-up descriptor and
    // reads it back, a due timer makes the loop poll once more without waiting). The zero
    // timer delivers in loops that never wait, such as processEvents() called by hand.
    std::deque<RealtimeEvent> m_published;
    QTimer m_deliveryTimer;
    bool m_presenceClosed = false;

    std::optional<qint64> m_myUserId;
    bool m_myAway = false;
    QString m_myDeviceId;
    QHash<QString, QSet<qint64>> m_presenceMembers;
    QHash<qint64, QHash<QString, bool>> m_deviceStatuses;
    QSet<qint64> m_awayUsers;
    // Typing notices of one room: only live ones are kept (they expire after six seconds),
    // a bounded number of them, with one timer for the room that announces the next notice
    // about to expire.
    struct RoomTyping {
        QList<qint64> order; // first notice first
        QHash<qint64, qint64> times;
        QHash<qint64, QString> names;
        QHash<qint64, QDeadlineTimer> announceAt; // notices still to be announced as expiring
        std::shared_ptr<QTimer> timer;
        void forget(qint64 userId);
    };
    void forgetExpiredTyping(RoomTyping &room) const;
    void scheduleTypingAnnouncement(qint64 roomId);
    QHash<qint64, RoomTyping> m_typing;
    QHash<qint64, QSet<qint64>> m_roomMembers;
};

} // namespace tamiro
