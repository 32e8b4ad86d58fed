/*
 * Accepts WebSocket clients from an HTTP server, tracks their channel subscriptions and passes
 * events to them. accept() either rejects a socket or enters it in the connection table; its text
 * frames then run through handleText(), and its disconnected signal leads to remove(). Channel
 * deliveries meet in sendToChannel(), whether they come from broadcast(), another client or a
 * membership change. authorize() signs access for a live socket id, and the client's later
 * subscribe frame brings that signature back to be checked. Sending can end a connection in the
 * middle of a call, so loops work on copies and connections are freed on a later turn of the event
 * loop.
 */
#include "pusher_server.h"

#include "pusher_protocol.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <deque>
#include <memory>
#include <unordered_map>

namespace tamiro::devserver {

using namespace pusher;

namespace {

// A socket can be released while one of its own signals is still being handled, so it is destroyed
// by the event loop instead of on the spot.
struct DeleteLater {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

// State of one client. Its address serves as its identity in the connection table, in the
// channels' subscriber lists and in the signal handlers, so it must not move while it is open.
struct Connection {
    std::unique_ptr<QWebSocket, DeleteLater> socket;
    QString socketId;
    // Set once, by remove() or the server's destructor, and never cleared. It turns later sends
    // and a second removal into no-ops.
    bool closed = false;
    QStringList channels;                       // in the order of subscription
    QHash<QString, QString> presenceUserIds;    // presence channel -> the user it joined as
    QHash<QString, PusherServer::Grant> grants; // channel -> whom its authorisation was for
    QSet<QString> revoked; // channels whose access ended: an earlier signature no longer counts
    QTimer activityTimer;
    QTimer pongTimer;
    std::deque<qint64> clientEventTimes; // accepted client events inside the rate window
};

// An entry exists while the channel has subscribers: subscribe() creates it and unsubscribe()
// erases it with the last one. The pointers are not owned; remove() takes a connection out of its
// channels before it is freed.
struct Channel {
    QList<Connection *> subscribers;
    // Presence: one member per user id, however many connections the user has.
    QStringList memberOrder;
    // Holds what the member's first connection supplied; further connections of the same user do
    // not replace it.
    QHash<QString, QJsonObject> memberInfo;
    // A user id is in this table, memberInfo and memberOrder together or in none of them.
    QHash<QString, int> memberConnections;
};

// Two numbers from 1 to 999999999 joined by a dot, for example "52.981". The upper bound is
// exclusive. Uniqueness is not ensured here; accept() draws again on a clash.
QString newSocketId()
{
    auto *random = QRandomGenerator::global();
    return QStringLiteral("%1.%2")
        .arg(random->bounded(1, 1000000000))
        .arg(random->bounded(1, 1000000000));
}

// The data member of a client frame: an object, or (older clients) the JSON text of one.
std::optional<QJsonObject> dataObject(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    if (value.isString()) {
        // Text that fails to parse gives a document that is not an object, so it ends in nullopt
        // like a wrong type does.
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8());
        if (doc.isObject())
            return doc.object();
    }
    return std::nullopt;
}

} // namespace

class PusherServer::Private {
public:
    PusherServer *q = nullptr;
    QString appKey;
    QByteArray appSecret;
    // The owning table. The raw pointers in bySocketId and in the channels refer to connections
    // held here.
    std::unordered_map<Connection *, std::unique_ptr<Connection>> connections;
    QHash<QString, Connection *> bySocketId;
    QHash<QString, Channel> channels;
    bool sendConnectionEstablished = true;
    bool answerPings = true;
    std::chrono::milliseconds activityTimeout{120000};
    std::chrono::milliseconds pongWait{30000};
    int rateLimitCount = 10;
    int maxSubscriptions = 100;
    PusherServer::PresenceVisibility presenceVisible;
    std::chrono::milliseconds rateLimitWindow{1000};
    // Counts milliseconds since construction, so the rate window does not depend on the system's
    // time of day.
    QElapsedTimer clock;

    void accept(std::unique_ptr<QWebSocket> socket);
    void reject(std::unique_ptr<QWebSocket> socket, int code, const QString &message);
    void remove(Connection *c);
    void send(Connection *c, const QString &text);
    void sendError(Connection *c, int code, const QString &message);
    void closeWith(Connection *c, int code, const QString &message);
    void handleText(Connection *c, const QString &text);
    void subscribe(Connection *c, const QJsonObject &data);
    void unsubscribe(Connection *c, const QString &channel);
    void clientEvent(Connection *c, const QString &event, const QJsonObject &frame);
    // With `aboutMember` on a presence channel, only subscribers who may see that member get it.
    void sendToChannel(const QString &channel, const QString &text, const Connection *except,
                       const QString &aboutMember = {});
    bool sees(const QString &channel, const Connection *viewer, const QString &memberId) const;
    void revokeWhere(const std::function<bool(const QString &channel, const Grant &)> &match);
    bool senderMismatch(Connection *c, const QString &channel, const QString &event,
                        QJsonValue &data) const;
    int announcedActivityTimeout() const
    {
        // The protocol announces whole seconds, so the timeout is rounded up: 1500 ms becomes
        // (1500 + 999) / 1000 = 2, and 120000 ms stays 120. A timeout of 0 is announced as 1.
        return std::max<int>(1, int((activityTimeout.count() + 999) / 1000));
    }
};

PusherServer::PusherServer(QString appKey, QByteArray appSecret, QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    d->q = this;
    d->appKey = std::move(appKey);
    d->appSecret = std::move(appSecret);
    d->clock.start();
}

PusherServer::~PusherServer()
{
    // Sockets go with us; nobody is told about members leaving a server that no longer exists.
    for (auto &[c, owned] : d->connections) {
        // The signals are cut before the abort, because a disconnected signal would run remove()
        // and erase from the very table this loop is walking.
        c->closed = true;
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
        }
    }
    delete d;
}

void PusherServer::attach(QAbstractHttpServer *server)
{
    connect(server, &QAbstractHttpServer::newWebSocketConnection, this, [this, server] {
        // Drains the whole queue, so sockets that queued up behind one signal are not left
        // waiting.
        while (server->hasPendingWebSocketConnections()) {
            if (auto socket = server->nextPendingWebSocketConnection())
                d->accept(std::move(socket));
        }
    });
}

void PusherServer::Private::accept(std::unique_ptr<QWebSocket> socket)
{
    // Both limits are set before the handlers are connected: one caps a single frame, the other a
    // message assembled from several.
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);

    const QUrl url = socket->requestUrl();
    const QString path = url.path();
    if (!path.startsWith(QLatin1String("/app/")))
        return reject(std::move(socket), PathNotFound, QStringLiteral("Path not found"));
    // Drops the five characters of "/app/". The rest must equal the key exactly, so with key "abc"
    // the path "/app/abc/" is refused.
    const QString key = path.mid(5);
    if (key != appKey) {
        return reject(std::move(socket), ApplicationDoesNotExist,
                      QStringLiteral("Application does not exist"));
    }
    const QUrlQuery query(url);
    // Three different failures are told apart: no protocol item at all, one that is not a number
    // such as "x", and a number outside 5 to 7 such as 4 or 8.
    if (!query.hasQueryItem(QStringLiteral("protocol"))) {
        return reject(std::move(socket), NoProtocolVersionSupplied,
                      QStringLiteral("No protocol version supplied"));
    }
    bool ok = false;
    const int version = query.queryItemValue(QStringLiteral("protocol")).toInt(&ok);
    if (!ok) {
        return reject(std::move(socket), InvalidVersionStringFormat,
                      QStringLiteral("Invalid version string format"));
    }
    if (version < kMinProtocolVersion || version > kProtocolVersion) {
        return reject(std::move(socket), UnsupportedProtocolVersion,
                      QStringLiteral("Unsupported protocol version"));
    }

    auto owned = std::make_unique<Connection>();
    Connection *c = owned.get();
    // Ownership moves from a pointer that deletes at once to one that uses deleteLater().
    c->socket.reset(socket.release());
    // The id is the key of bySocketId and part of the signed text, so two open connections must
    // not share one.
    do {
        c->socketId = newSocketId();
    } while (bySocketId.contains(c->socketId));
    connections.emplace(c, std::move(owned));
    bySocketId.insert(c->socketId, c);

    QWebSocket *ws = c->socket.get();
    QObject::connect(ws, &QWebSocket::textMessageReceived, q,
                     [this, c](const QString &text) { handleText(c, text); });
    QObject::connect(ws, &QWebSocket::binaryMessageReceived, q, [this, c](const QByteArray &) {
        if (!c->closed)
            sendError(c, 0, QStringLiteral("Binary frames are not supported"));
    });
    // This signal is how a connection leaves the table. closeWith() and dropAllConnections()
    // merely end the socket and rely on it for the clean-up.
    QObject::connect(ws, &QWebSocket::disconnected, q, [this, c] { remove(c); });

    c->activityTimer.setSingleShot(true);
    c->activityTimer.setInterval(activityTimeout);
    // Silence for the activity timeout leads to a ping, and further silence for the pong wait
    // closes the connection. With the defaults that is 120 s plus 30 s. An incoming text frame
    // resets both timers in handleText().
    QObject::connect(&c->activityTimer, &QTimer::timeout, q, [this, c] {
        if (c->closed)
            return;
        send(c, frame(QStringLiteral("pusher:ping"), QStringLiteral("{}")));
        c->pongTimer.start();
    });
    c->pongTimer.setSingleShot(true);
    c->pongTimer.setInterval(pongWait);
    QObject::connect(&c->pongTimer, &QTimer::timeout, q, [this, c] {
        closeWith(c, PongNotReceived, QStringLiteral("Pong reply not received"));
    });
    c->activityTimer.start();

    // The client needs this socket id to ask for authorisation. The data is JSON text inside the
    // JSON frame, hence encodeJson().
    if (sendConnectionEstablished) {
        const QJsonObject established{
            {QStringLiteral("socket_id"), c->socketId},
            {QStringLiteral("activity_timeout"), announcedActivityTimeout()}};
        send(c, frame(QStringLiteral("pusher:connection_established"), encodeJson(established)));
    }
}

void PusherServer::Private::reject(std::unique_ptr<QWebSocket> socket, int code,
                                   const QString &message)
{
    // A rejected socket never enters the connection table, so it has to delete itself. The
    // connection is made before close() so that the signal cannot be missed.
    QWebSocket *ws = socket.release();
    QObject::connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
    // The reason goes out as a frame before the close, since nothing can be sent once closing has
    // begun.
    ws->sendTextMessage(errorFrame(code, message));
    ws->close(static_cast<QWebSocketProtocol::CloseCode>(code), message);
    // A peer that never answers the closing handshake must not keep the socket alive.
    QTimer::singleShot(std::chrono::seconds(5), ws, [ws] { ws->abort(); });
}

void PusherServer::Private::remove(Connection *c)
{
    if (c->closed)
        return;
    // Must come before the channels are left: it stops further sends to this connection and makes
    // a nested remove() return at once.
    c->closed = true;
    c->activityTimer.stop();
    c->pongTimer.stop();
    // Leaving every channel tells presence channels' other members that the user went.
    const QStringList subscribed = c->channels;
    // Runs over a copy because unsubscribe() takes each channel out of c->channels.
    for (const QString &channel : subscribed)
        unsubscribe(c, channel);
    bySocketId.remove(c->socketId);
    auto it = connections.find(c);
    if (it == connections.end())
        return;
    // The connection may still be on the stack (a close from inside one of its own frames, or
    // a send loop that copied the subscriber list): free it on the next turn of the loop.
    std::shared_ptr<Connection> dying(std::move(it->second));
    connections.erase(it);
    // The lambda has no work to do. It holds the last reference, and the connection is destroyed
    // when the timer discards it.
    QTimer::singleShot(0, q, [dying] {});
}

// A write can fail here and bring remove() into play before the call returns. The connection's
// memory stays valid until the event loop turns, but it may be closed and gone from the tables.
void PusherServer::Private::send(Connection *c, const QString &text)
{
    if (c->closed || !c->socket)
        return;
    c->socket->sendTextMessage(text);
    // Hand the frame to the kernel now rather than when the event loop next polls for
    // writability: a REST handler that broadcasts still has work to do before it returns.
    c->socket->flush();
}

void PusherServer::Private::sendError(Connection *c, int code, const QString &message)
{
    send(c, errorFrame(code, message));
}

// Starts an orderly close without marking the connection closed. It stays in the tables until the
// socket reports disconnected, which the abort below forces if the peer does not answer within
// five seconds.
void PusherServer::Private::closeWith(Connection *c, int code, const QString &message)
{
    if (c->closed)
        return;
    sendError(c, code, message);
    // Still a valid pointer even if sending the error ended the connection, because remove() puts
    // off the freeing.
    QWebSocket *ws = c->socket.get();
    ws->close(static_cast<QWebSocketProtocol::CloseCode>(code), message);
    // The socket is the timer's context, so the timer is dropped if the socket is destroyed first.
    QTimer::singleShot(std::chrono::seconds(5), ws, [ws] { ws->abort(); });
}

void PusherServer::Private::handleText(Connection *c, const QString &text)
{
    if (c->closed)
        return;
    // Happens before parsing, so even a malformed text frame counts as a sign of life.
    c->pongTimer.stop();
    c->activityTimer.start();

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // One test covers both broken JSON and valid JSON of another type, such as an array.
    if (!doc.isObject())
        return sendError(c, 0, QStringLiteral("Invalid message: not a JSON object"));
    const QJsonObject object = doc.object();
    const QJsonValue eventValue = object.value(QStringLiteral("event"));
    if (!eventValue.isString())
        return sendError(c, 0, QStringLiteral("Invalid message: \"event\" must be text"));
    const QString event = eventValue.toString();

    if (event == QLatin1String("pusher:ping")) {
        if (!answerPings)
            return;
        return send(c, frame(QStringLiteral("pusher:pong"), QStringLiteral("{}")));
    }
    // Resetting the timers above was the whole effect of a pong.
    if (event == QLatin1String("pusher:pong"))
        return;
    if (event == QLatin1String("pusher:subscribe") ||
        event == QLatin1String("pusher:unsubscribe")) {
        const auto data = dataObject(object.value(QStringLiteral("data")));
        if (!data)
            return sendError(c, 0, QStringLiteral("Invalid message: \"data\" must be an object"));
        if (event == QLatin1String("pusher:subscribe"))
            return subscribe(c, *data);
        const QJsonValue channel = data->value(QStringLiteral("channel"));
        if (!channel.isString())
            return sendError(c, 0, QStringLiteral("Invalid message: \"channel\" must be text"));
        return unsubscribe(c, channel.toString());
    }
    if (event.startsWith(QLatin1String("client-")))
        return clientEvent(c, event, object);
    sendError(c, 0, QStringLiteral("Unsupported event"));
}

// The checks come before the first change to a table, so a refused request leaves no trace.
// Accepted requests update the tables first and send afterwards.
void PusherServer::Private::subscribe(Connection *c, const QJsonObject &data)
{
    const QJsonValue channelValue = data.value(QStringLiteral("channel"));
    const QString channel = channelValue.toString();
    if (!channelValue.isString() || !isValidChannelName(channel))
        return sendError(c, 0, QStringLiteral("Invalid channel name"));
    const ChannelKind kind = channelKind(channel);
    if (kind == ChannelKind::Unsupported)
        return sendError(c, 0, QStringLiteral("Unsupported channel type"));

    // A signature would still verify after access was withdrawn, since its input has not changed.
    // The ban is therefore kept per connection and tested first, for public channels too;
    // authorize() lifts it.
    if (c->revoked.contains(channel)) {
        return sendError(c, ConnectionUnauthorized,
                         QStringLiteral("Invalid signature for channel ") + channel);
    }
    // Repeating a held subscription is exempt. With a limit of 100, a 101st different channel is
    // refused, but renewing one of the 100 still works.
    if (!c->channels.contains(channel) && c->channels.size() >= maxSubscriptions)
        return sendError(c, 0, QStringLiteral("Too many subscriptions on this connection"));

    QString userId;
    QJsonObject userInfo;
    if (needsAuth(kind)) {
        // Channel data counts for presence channels alone. For a private channel it is ignored,
        // and the signature is checked without it.
        const QJsonValue channelDataValue = data.value(QStringLiteral("channel_data"));
        const QString channelData =
            kind == ChannelKind::Presence ? channelDataValue.toString() : QString();
        const QJsonValue auth = data.value(QStringLiteral("auth"));
        const bool signatureOk =
            auth.isString() && (kind != ChannelKind::Presence || channelDataValue.isString()) &&
            verifyAuth(auth.toString(), appKey, appSecret, c->socketId, channel, channelData);
        if (!signatureOk) {
            return sendError(c, ConnectionUnauthorized,
                             QStringLiteral("Invalid signature for channel ") + channel);
        }
        // The identity is read after the signature has been checked, so the user id is one the
        // signer put there. A number such as 7 becomes "7"; a missing user_info becomes an empty
        // object.
        if (kind == ChannelKind::Presence) {
            const QJsonObject member = QJsonDocument::fromJson(channelData.toUtf8()).object();
            userId = userIdText(member.value(QStringLiteral("user_id")));
            if (userId.isEmpty())
                return sendError(c, 0, QStringLiteral("Invalid channel_data: no user_id"));
            userInfo = member.value(QStringLiteral("user_info")).toObject();
        }
    }

    // Sending can re-enter (a failed send closes that connection, which unsubscribes it), so
    // no reference into the channel table is held across a send.
    std::optional<QJsonObject> added;
    {
        Channel &chan = channels[channel];
        // A repeat must not be counted again: unsubscribe() takes off one connection, and a second
        // count would leave the member present for good.
        if (!c->channels.contains(channel)) {
            c->channels.append(channel);
            chan.subscribers.append(c);
            if (kind == ChannelKind::Presence) {
                c->presenceUserIds.insert(channel, userId);
                // A missing count starts at 0. A user's first connection moves it from 0 to 1 and
                // is announced; a second one moves it from 1 to 2 quietly.
                if (chan.memberConnections[userId]++ == 0) {
                    chan.memberOrder.append(userId);
                    chan.memberInfo.insert(userId, userInfo);
                    added = QJsonObject{{QStringLiteral("user_id"), userId},
                                        {QStringLiteral("user_info"), userInfo}};
                }
            }
        }
    }
    // A repeated subscribe is confirmed again with the current state.
    QJsonObject succeeded;
    // The list is filtered for this viewer, and the count is taken from the filtered ids, so it
    // does not reveal hidden members.
    if (kind == ChannelKind::Presence) {
        const Channel &chan = channels[channel];
        QJsonObject hash;
        QStringList ids;
        for (const QString &id : std::as_const(chan.memberOrder)) {
            if (!sees(channel, c, id))
                continue;
            ids.append(id);
            hash.insert(id, chan.memberInfo.value(id));
        }
        succeeded.insert(QStringLiteral("presence"),
                         QJsonObject{{QStringLiteral("ids"), QJsonArray::fromStringList(ids)},
                                     {QStringLiteral("hash"), hash},
                                     {QStringLiteral("count"), int(ids.size())}});
    }
    // The newcomer is left out because its own list, sent next, already contains it. Passing the
    // user id keeps the notice from viewers who may not see this member.
    if (added) {
        sendToChannel(channel,
                      frame(QStringLiteral("pusher_internal:member_added"), encodeJson(*added),
                            channel),
                      c, userId);
    }
    // For public and private channels the data is an empty object.
    send(c, frame(QStringLiteral("pusher_internal:subscription_succeeded"), encodeJson(succeeded),
                  channel));
}

// Does nothing for a channel the connection is not in, so callers need not check. The grant is
// kept: a later revocation can still find it and block a new subscribe.
void PusherServer::Private::unsubscribe(Connection *c, const QString &channel)
{
    if (!c->channels.removeOne(channel))
        return;
    auto it = channels.find(channel);
    if (it == channels.end())
        return;
    it->subscribers.removeOne(c);
    QString departed; // a presence member whose last connection this was
    if (c->presenceUserIds.contains(channel)) {
        const QString userId = c->presenceUserIds.take(channel);
        // Dropping from 2 to 1 means the user is still here through another connection. Dropping
        // from 1 to 0 removes the member from all three tables and leads to the notice below.
        if (--it->memberConnections[userId] <= 0) {
            it->memberConnections.remove(userId);
            it->memberInfo.remove(userId);
            it->memberOrder.removeOne(userId);
            departed = userId;
        }
    }
    // Erasing ends the use of the iterator; the code below works with the name and the departed id
    // alone.
    if (it->subscribers.isEmpty())
        channels.erase(it);
    // Last: telling the others can close one of them, which unsubscribes it and may erase this
    // very channel, so nothing of the table is held while sending.
    if (!departed.isEmpty()) {
        const QJsonObject removed{{QStringLiteral("user_id"), departed}};
        sendToChannel(channel,
                      frame(QStringLiteral("pusher_internal:member_removed"), encodeJson(removed),
                            channel),
                      c, departed);
    }
}

// Validates a client's event and relays it to the channel's other subscribers. A refused event
// does not use up the rate allowance, because its time is recorded after the last check.
void PusherServer::Private::clientEvent(Connection *c, const QString &event,
                                        const QJsonObject &object)
{
    const QJsonValue channelValue = object.value(QStringLiteral("channel"));
    const QString channel = channelValue.toString();
    if (!channelValue.isString() || !isValidChannelName(channel))
        return sendError(c, 0, QStringLiteral("Client event rejected: invalid channel"));
    if (event.size() > 200)
        return sendError(c, 0, QStringLiteral("Client event rejected: event name too long"));
    const ChannelKind kind = channelKind(channel);
    if (kind != ChannelKind::Private && kind != ChannelKind::Presence) {
        return sendError(
            c, 0,
            QStringLiteral("Client event rejected: only private and presence channels allow them"));
    }
    // Being subscribed stands for being authorised here: subscribe() lets nobody into these kinds
    // of channel without a valid signature.
    if (!c->channels.contains(channel)) {
        return sendError(c, ConnectionUnauthorized,
                         QStringLiteral("Client event rejected: not subscribed to ") + channel);
    }
    // Passed by reference, because senderMismatch() may add a user_id. The size is measured after
    // that, on what will really be relayed.
    QJsonValue data = object.value(QStringLiteral("data"));
    if (senderMismatch(c, channel, event, data))
        return sendError(c, 0, QStringLiteral("Client event rejected: user_id is not the sender"));
    // A JSON document needs an object or array at the top, so the value is wrapped in an array.
    // The two brackets count, which leaves 10238 of the 10240 bytes for the data in UTF-8.
    const qsizetype size = QJsonDocument(QJsonArray{data}).toJson(QJsonDocument::Compact).size();
    if (size > kMaxClientEventBytes)
        return sendError(c, 0, QStringLiteral("Client event rejected: payload too large"));

    const qint64 now = clock.elapsed();
    // A sliding window: with 10 events per 1000 ms, one accepted at 0 still counts at 999 and is
    // dropped at 1000. The times are in ascending order, so looking at the front is enough.
    while (!c->clientEventTimes.empty() &&
           c->clientEventTimes.front() <= now - rateLimitWindow.count())
        c->clientEventTimes.pop_front();
    if (int(c->clientEventTimes.size()) >= rateLimitCount) {
        return sendError(c, ClientEventRateLimit,
                         QStringLiteral("Client event rejected due to rate limit"));
    }
    c->clientEventTimes.push_back(now);

    QJsonObject relayed{{QStringLiteral("event"), event}, {QStringLiteral("channel"), channel}};
    if (!data.isUndefined())
        relayed.insert(QStringLiteral("data"), data);
    QString sender;
    if (kind == ChannelKind::Presence) {
        // The name comes from the signed channel data and not from the frame. On private channels
        // the sender stays empty, which also switches off the visibility filter.
        sender = c->presenceUserIds.value(channel);
        relayed.insert(QStringLiteral("user_id"), sender);
    }
    sendToChannel(channel, QString::fromUtf8(QJsonDocument(relayed).toJson(QJsonDocument::Compact)),
                  c, sender);
    // Emitted for each accepted event, even if the sender is alone in the channel.
    emit q->clientEventRelayed(channel, event);
}

void PusherServer::Private::sendToChannel(const QString &channel, const QString &text,
                                          const Connection *except, const QString &aboutMember)
{
    const auto it = channels.constFind(channel);
    if (it == channels.constEnd())
        return;
    // A copy: a send may end a connection, which edits the channel's list.
    const QList<Connection *> subscribers = it->subscribers;
    for (Connection *c : subscribers) {
        // An empty aboutMember means no filtering. Connections that closed during the loop are
        // still in the copy, and send() skips them.
        if (c != except && (aboutMember.isEmpty() || sees(channel, c, aboutMember)))
            send(c, text);
    }
}

// Without a callback everybody sees everybody. Members see themselves without the callback being
// asked.
bool PusherServer::Private::sees(const QString &channel, const Connection *viewer,
                                 const QString &memberId) const
{
    if (!presenceVisible)
        return true;
    const QString viewerId = viewer->presenceUserIds.value(channel);
    if (viewerId.isEmpty())
        return true; // not a presence subscription: nothing to hide
    return viewerId == memberId || presenceVisible(channel, viewerId, memberId);
}

// True means the event must be refused. Presence channels are not checked, since clientEvent()
// adds the signed sender itself; nor is a grant that names no user.
bool PusherServer::Private::senderMismatch(Connection *c, const QString &channel,
                                           const QString &event, QJsonValue &data) const
{
    const auto grant = c->grants.constFind(channel);
    if (channelKind(channel) != ChannelKind::Private || grant == c->grants.constEnd() ||
        grant->userId.isEmpty())
        return false;
    // A client event speaks for the user it names: only the user this socket was authorised as.
    const std::optional<QJsonObject> payload = dataObject(data);
    // Payloads given as JSON text are looked into as well. Both 7 and "7" match a grant for user
    // "7"; a user_id of another type reads as empty and is refused.
    if (payload && payload->contains(QStringLiteral("user_id")))
        return userIdText(payload->value(QStringLiteral("user_id"))) != grant->userId;
    // Other events that name no user pass unchanged.
    if (event != QLatin1String("client-typing"))
        return false;
    // A typing notice without a sender is stamped with the authorised one.
    if (!data.isObject())
        return true;
    // toObject() returns a copy, so the stamped object has to be written back for clientEvent() to
    // relay it.
    QJsonObject stamped = data.toObject();
    stamped.insert(QStringLiteral("user_id"), grant->userId);
    data = stamped;
    return false;
}

// Ends access for each grant that matches. The connections are listed first, because unsubscribing
// sends notices that may remove connections from the table. The listed pointers outlast such a
// removal, as freeing waits for the event loop.
void PusherServer::Private::revokeWhere(
    const std::function<bool(const QString &channel, const Grant &)> &match)
{
    std::vector<Connection *> open;
    for (const auto &[c, owned] : connections)
        open.push_back(c);
    for (Connection *c : open) {
        // Names are collected before acting, since removing grants would upset the iteration over
        // them.
        QStringList ended;
        for (auto it = c->grants.cbegin(); it != c->grants.cend(); ++it) {
            if (match(it.key(), it.value()))
                ended.append(it.key());
        }
        // A grant is revoked even if the client has not subscribed yet, because it may still hold
        // an unused signature. In that case unsubscribe() has nothing to do.
        for (const QString &channel : std::as_const(ended)) {
            c->grants.remove(channel);
            c->revoked.insert(channel);
            unsubscribe(c, channel);
        }
    }
}

// An id that belongs to no open connection yields a null pointer, so nobody is left out. No member
// is named, so presence visibility does not filter these events.
void PusherServer::broadcast(const QString &channel, const QString &event, const QJsonObject &data,
                             const QString &exceptSocketId)
{
    d->sendToChannel(channel, frame(event, encodeJson(data), channel),
                     d->bySocketId.value(exceptSocketId));
}

std::optional<QJsonObject> PusherServer::authorize(const QString &socketId, const QString &channel,
                                                   const std::optional<QJsonObject> &presenceData,
                                                   const Grant &grant)
{
    // The socket must be connected now, because the grant is stored on its connection.
    Connection *c = d->bySocketId.value(socketId);
    if (!c || !isValidChannelName(channel))
        return std::nullopt;
    const ChannelKind kind = channelKind(channel);
    if (kind == ChannelKind::Unsupported)
        return std::nullopt;
    QJsonObject answer;
    QString channelData;
    if (kind == ChannelKind::Presence) {
        // A presence member needs an identity; without one there is nothing to sign.
        if (!presenceData || userIdText(presenceData->value(QStringLiteral("user_id"))).isEmpty())
            return std::nullopt;
        // This exact text is both signed and returned. The client has to send it back unchanged:
        // other spacing or member order would give a different signature.
        channelData = encodeJson(*presenceData);
        answer.insert(QStringLiteral("channel_data"), channelData);
    }
    answer.insert(QStringLiteral("auth"),
                  d->appKey + QLatin1Char(':') +
                      QString::fromLatin1(signature(d->appSecret, socketId, channel, channelData)));
    // Kept for senderMismatch() and for later revocations. A new grant for the same channel
    // replaces the old one.
    if (!grant.userId.isEmpty() || !grant.credential.isEmpty())
        c->grants.insert(channel, grant);
    // Without this, subscribe() would go on refusing the channel despite the new authorisation.
    c->revoked.remove(channel);
    return answer;
}

void PusherServer::revokeChannel(const QString &channel, const QString &userId)
{
    if (userId.isEmpty()) {
        // The channel itself ends (a deleted room): every subscriber goes, granted or not.
        const QList<Connection *> subscribers = d->channels.value(channel).subscribers;
        // The list is a copy, as unsubscribe() edits the original.
        for (Connection *c : subscribers) {
            c->grants.remove(channel);
            c->revoked.insert(channel);
            d->unsubscribe(c, channel);
        }
    }
    // Also reaches sockets that were authorised but never subscribed. With a user given, this pass
    // does the whole job and other users keep their access.
    d->revokeWhere([&](const QString &granted, const Grant &grant) {
        return granted == channel && (userId.isEmpty() || grant.userId == userId);
    });
}

void PusherServer::revokeCredential(const QString &credential)
{
    // An empty text would match each grant that was stored with a user but no credential.
    if (credential.isEmpty())
        return;
    d->revokeWhere(
        [&](const QString &, const Grant &grant) { return grant.credential == credential; });
}

// Consulted at each later delivery or member list. Clients are not told about members whose
// visibility changes through this call.
void PusherServer::setPresenceVisibility(PresenceVisibility visible)
{
    d->presenceVisible = std::move(visible);
}

// Existing subscriptions are kept when the limit drops below their number; just new ones are
// refused.
void PusherServer::setMaxSubscriptionsPerConnection(int count)
{
    d->maxSubscriptions = count;
}

void PusherServer::dropAllConnections()
{
    // Aborting can report disconnected at once, and remove() then edits the table, so the sockets
    // are listed beforehand. QPointer turns null if one is destroyed in the meantime.
    std::vector<QPointer<QWebSocket>> sockets;
    for (const auto &[c, owned] : d->connections)
        sockets.emplace_back(c->socket.get());
    for (const QPointer<QWebSocket> &socket : sockets) {
        if (socket)
            socket->abort();
    }
}

// Read while a socket is being accepted, so connections already open are unaffected.
void PusherServer::setSendConnectionEstablished(bool send)
{
    d->sendConnectionEstablished = send;
}

// Read at each ping, so it affects open connections too. An unanswered ping still resets the
// timers.
void PusherServer::setAnswerPings(bool answer)
{
    d->answerPings = answer;
}

// Includes connections whose close has begun but whose socket has not yet reported disconnected.
int PusherServer::connectionCount() const
{
    return int(d->connections.size());
}

void PusherServer::setActivityTimeouts(std::chrono::milliseconds activity,
                                       std::chrono::milliseconds pongWait)
{
    d->activityTimeout = activity;
    d->pongWait = pongWait;
    // A running timer starts over with the new interval; a stopped one stays stopped. Clients
    // already connected are not told, so they keep the timeout announced to them at the start.
    for (const auto &[c, owned] : d->connections) {
        c->activityTimer.setInterval(activity);
        c->pongTimer.setInterval(pongWait);
    }
}

// Recorded times stay and are judged by the new window at the next event. A count of 0 refuses
// each client event.
void PusherServer::setClientEventRateLimit(int count, std::chrono::milliseconds window)
{
    d->rateLimitCount = count;
    d->rateLimitWindow = window;
}

// An unknown channel gives an empty result and creates no entry. The members are returned without
// the visibility filter.
QHash<QString, QJsonObject> PusherServer::presenceMembers(const QString &channel) const
{
    return d->channels.value(channel).memberInfo;
}

// Counts connections, not users: someone with two open tabs counts twice here but is one presence
// member.
int PusherServer::subscriberCount(const QString &channel) const
{
    return int(d->channels.value(channel).subscribers.size());
}

} // namespace tamiro::devserver
