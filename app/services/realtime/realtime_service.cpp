#include "realtime_service.h"

#include "services/api_client.h"
#include "services/log.h"
#include "services/realtime/realtime_connect_signal.h"
#include "services/realtime/realtime_frames.h"
#include "services/realtime/web_socket.h"
#include "services/signal_wait.h"
#include "services/token_storage.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QJsonDocument>

#include <stdexcept>

namespace tamiro {

using namespace realtime_detail;

namespace {

const QString kTag = QStringLiteral("Realtime");
const QString kAuthPath = QStringLiteral("/api/mobile/broadcasting/auth");
const QString kTimeoutMessage = QStringLiteral("Reverb connection_established timeout");
// The server only records the label; the second word names this desktop client.
const QString kClientLabel = QStringLiteral("tamiro-desktop");

// Frames beyond this are not parsed: nothing the service sends comes close, and decoding a
// runaway frame would stall the UI thread.
constexpr qsizetype kMaxFrameBytes = 4 * 1024 * 1024;
// How much of a dropped frame goes into its log line.
constexpr qsizetype kMaxLoggedRawChars = 1000;

void log(const QString &message)
{
    logLine(kTag, message);
}

class RealtimeError : public std::runtime_error {
public:
    explicit RealtimeError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

QByteArray eventFrame(const QString &event, RawJson data)
{
    return orderedObject({{QStringLiteral("event"), event}, {QStringLiteral("data"), data}}).text;
}

QByteArray channelFrame(const QString &event, const QString &channel)
{
    return eventFrame(event, orderedObject({{QStringLiteral("channel"), channel}}));
}

QString shortened(const QByteArray &raw)
{
    if (raw.size() <= kMaxLoggedRawChars)
        return QString::fromUtf8(raw);
    return QString::fromUtf8(raw.left(kMaxLoggedRawChars)) +
           QStringLiteral("… (%1 bytes)").arg(raw.size());
}

} // namespace

RealtimeService::RealtimeService(ApiClient &api, TokenStorage &tokens, DeploymentSettings settings,
                                 RealtimeOptions options, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_tokens(tokens)
    , m_settings(std::move(settings))
    , m_options(std::move(options))
    , m_backoff(m_options.reconnectDelay, m_options.reconnectMaxDelay, m_options.reconnectJitter)
{
    qRegisterMetaType<RealtimeEvent>();
    qRegisterMetaType<QSet<qint64>>();

    m_pingTimer.setInterval(m_options.pingInterval);
    connect(&m_pingTimer, &QTimer::timeout, this, &RealtimeService::sendPing);
    m_pongTimer.setSingleShot(true);
    m_pongTimer.setInterval(m_options.pongTimeout);
    connect(&m_pongTimer, &QTimer::timeout, this, &RealtimeService::onPongMissed);
    m_deliveryTimer.setSingleShot(true);
    m_deliveryTimer.setInterval(0);
    connect(&m_deliveryTimer, &QTimer::timeout, this, &RealtimeService::deliverPublishedEvents);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!m_published.empty())
                deliverPublishedEvents();
        });
    }

    m_restoreTimer.setSingleShot(true);
    m_restoreTimer.setInterval(m_options.reconnectDelay);
    connect(&m_restoreTimer, &QTimer::timeout, this, [this] { restore(); });

    m_resumeTimer.setSingleShot(true);
    m_resumeTimer.setInterval(m_options.connectTimeout);
    connect(&m_resumeTimer, &QTimer::timeout, this, &RealtimeService::finishResume);
}

RealtimeService::~RealtimeService()
{
    m_closed = true;
    m_restoreTimer.stop();
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    // Subscriptions still waiting for the connection fail now, while every member is still
    // here: after that wait they only drop their channel and log. Left waiting for their time
    // limit, they would never run once the event loop has stopped, and their frames (with
    // every caller's) would stay behind.
    if (const std::shared_ptr<realtime_detail::ConnectSignal> signal = m_connectSignal) {
        signal->complete(QStringLiteral("realtime client disconnected"));
        QCoreApplication::sendPostedEvents(signal.get(), QEvent::MetaCall);
    }
}

QUrl RealtimeService::wsUrl() const
{
    const QUrl &origin = m_settings.serviceBaseUrl;
    QUrl url;
    if (origin.scheme() == QLatin1String("https")) {
        url.setScheme(QStringLiteral("wss"));
        url.setHost(origin.host());
        url.setPort(443);
    } else {
        // Plain http is only allowed for a loopback devserver: same host and port.
        url.setScheme(QStringLiteral("ws"));
        url.setHost(origin.host());
        url.setPort(origin.port(80));
    }
    url.setPath(QStringLiteral("/app/") + m_settings.realtimeAppKey);
    url.setQuery(QStringLiteral("protocol=7&client=") + kClientLabel +
                 QStringLiteral("&version=1.0.0&flash=false"));
    return url;
}

// --- public operations ---------------------------------------------------------------------

QCoro::Task<> RealtimeService::subscribeRoom(qint64 roomId)
{
    return subscribe(roomChannelPrefix + QString::number(roomId));
}

QCoro::Task<> RealtimeService::subscribeUser(qint64 userId)
{
    return subscribe(userChannelPrefix + QString::number(userId));
}

QCoro::Task<> RealtimeService::subscribeOnline()
{
    QPointer self(this);
    co_await subscribe(onlineChannel);
    if (!self)
        co_return;
    scheduleStatusBroadcast();
}

RoomLease RealtimeService::acquireRoom(qint64 roomId)
{
    if (roomId <= 0)
        return {};
    if (++m_roomHolders[roomId] == 1)
        subscribeRoom(roomId);
    return RoomLease(this, roomId);
}

void RealtimeService::releaseRoom(qint64 roomId)
{
    auto holders = m_roomHolders.find(roomId);
    if (holders == m_roomHolders.end())
        return;
    if (--holders.value() > 0)
        return;
    m_roomHolders.erase(holders);
    unsubscribeRoom(roomId);
}

void RealtimeService::unsubscribeRoom(qint64 roomId)
{
    unsubscribe(roomChannelPrefix + QString::number(roomId));
}

void RealtimeService::unsubscribeUser(qint64 userId)
{
    unsubscribe(userChannelPrefix + QString::number(userId));
}

void RealtimeService::disconnect()
{
    m_closed = true;
    m_pingTimer.stop();
    m_pongTimer.stop();
    m_restoreTimer.stop();
    m_resumeTimer.stop();
    m_resumePending = false;
    m_restoreList.clear();

    for (const QString &channel : std::as_const(m_subscribed))
        send(channelFrame(QStringLiteral("pusher:unsubscribe"), channel));
    m_subscribed.clear();

    if (WebSocket *socket = m_socket) {
        m_socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->close();
        socket->deleteLater();
    }
    m_socketId.reset();
    if (m_connectSignal)
        m_connectSignal->complete(QStringLiteral("realtime client disconnected"));
    updateState();

    // Publications already queued still arrive first; then the streams report their end.
    if (!m_eventsClosed) {
        m_eventsClosed = true;
        if (m_deliveryTimer.isActive()) {
            m_deliveryTimer.stop();
            QMetaObject::invokeMethod(this, &RealtimeService::deliverPublishedEvents,
                                      Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(this, &RealtimeService::eventsClosed, Qt::QueuedConnection);
    }
    if (!m_presenceClosed) {
        m_presenceClosed = true;
        QMetaObject::invokeMethod(this, &RealtimeService::presenceClosed, Qt::QueuedConnection);
    }
}

// --- connection ----------------------------------------------------------------------------

QCoro::Task<> RealtimeService::ensureConnected()
{
    if (isConnected())
        co_return;

    QPointer self(this);
    if (m_connecting) {
        // Share the running attempt: its outcome is ours.
        std::shared_ptr<ConnectSignal> signal = m_connectSignal;
        if (!signal)
            co_return;
        if (!signal->isDone()) {
            // The attempt completes the signal itself within its time limit; the margin only
            // keeps this wait from outliving a stuck attempt.
            co_await waitForSignal(signal.get(), &ConnectSignal::finished,
                                   m_options.connectTimeout + std::chrono::seconds(1));
        }
        if (!signal->isDone())
            throw RealtimeError(kTimeoutMessage);
        if (!signal->error().isEmpty())
            throw RealtimeError(signal->error());
        co_return;
    }

    if (m_closed)
        throw RealtimeError(QStringLiteral("realtime client disconnected"));

    m_connecting = true;
    auto signal = std::make_shared<ConnectSignal>();
    m_connectSignal = signal;
    updateState();
    QString failure;
    try {
        log(QStringLiteral("connecting to ") + wsUrl().toString());
        openSocket();
        if (!signal->isDone())
            co_await waitForSignal(signal.get(), &ConnectSignal::finished,
                                   m_options.connectTimeout);
        if (!self)
            co_return;
        if (!signal->isDone())
            throw RealtimeError(kTimeoutMessage);
        if (!signal->error().isEmpty())
            throw RealtimeError(signal->error());
        m_pingTimer.start();
        if (m_connectSignal == signal)
            m_connecting = false;
        updateState();
        co_return;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // Only reached on failure (after a co_await we may not be allowed to touch `this`).
    if (!self)
        throw RealtimeError(failure);
    log(QStringLiteral("connect failed: ") + failure);
    signal->complete(failure);
    if (m_connectSignal == signal)
        m_connecting = false;
    updateState();
    throw RealtimeError(failure);
}

void RealtimeService::openSocket()
{
    // A socket left over from a failed attempt is replaced; its late signals must not touch
    // the new connection.
    if (m_socket)
        dropSocket(m_socket, true);

    auto *socket = new WebSocket({.maxMessageBytes = kMaxFrameBytes}, this);
    m_socket = socket;
    // A frame over the limit is refused while it arrives, not after all of it is held (the
    // socket closes the connection, and the usual restore follows). The server's first frame
    // can come with its handshake answer, so listen before opening.
    connect(socket, &WebSocket::messageReceived, this, &RealtimeService::onMessage);
    // Anything the server sends shows that the connection is alive, not only the pong.
    connect(socket, &WebSocket::dataReceived, this, [this, socket] {
        if (socket == m_socket)
            m_pongTimer.stop();
    });
    connect(socket, &WebSocket::failed, this, [this, socket](const QString &error) {
        const QString why = QStringLiteral("socket error: ") + error;
        log(why);
        onSocketLost(socket, why);
    });
    connect(socket, &WebSocket::closed, this, [this, socket] {
        log(QStringLiteral("socket closed"));
        onSocketLost(socket, QStringLiteral("socket closed"));
    });
    socket->open(wsUrl());
}

void RealtimeService::dropSocket(WebSocket *socket, bool abort)
{
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (m_socket == socket)
        m_socket = nullptr;
    if (abort)
        socket->abort();
    socket->deleteLater();
}

void RealtimeService::onSocketLost(WebSocket *socket, const QString &why)
{
    // An error is usually followed by a close of the same socket: the first one handles the
    // loss, and the forgotten socket says nothing more.
    dropSocket(socket, false);
    scheduleReconnect(why);
}

void RealtimeService::scheduleReconnect(const QString &why)
{
    if (m_closed)
        return;
    m_socket = nullptr;
    m_socketId.reset();
    m_pingTimer.stop();
    m_pongTimer.stop();
    m_confirmedChannels.clear();
    m_resumeTimer.stop();
    if (m_hasConnectedBefore)
        m_resumePending = true;

    // What was subscribed at the moment of the loss comes back, in order, after the delay.
    // Channels still waiting from an earlier loss keep their place in front.
    for (const QString &channel : std::as_const(m_subscribed))
        if (!m_restoreList.contains(channel))
            m_restoreList.append(channel);
    m_subscribed.clear();
    if (!m_restoreTimer.isActive())
        startRetryTimer();

    // A socket that is gone can no longer confirm: fail the waiting attempt now rather than
    // after its time limit.
    if (m_connecting && m_connectSignal)
        m_connectSignal->complete(why);
    updateState();
}

void RealtimeService::startRetryTimer()
{
    m_restoreTimer.setInterval(m_backoff.delay(m_failures));
    ++m_failures;
    m_restoreTimer.start();
    updateState();
}

void RealtimeService::updateState()
{
    ConnectionState state = ConnectionState::Disconnected;
    if (m_closed)
        state = ConnectionState::Disconnected;
    else if (isConnected())
        state = ConnectionState::Connected;
    else if (m_connecting)
        state = ConnectionState::Connecting;
    else if (m_restoreTimer.isActive())
        state = ConnectionState::WaitingToRetry;
    if (state == m_state)
        return;
    m_state = state;
    emit connectionStateChanged(state);
}

void RealtimeService::reconnectNow()
{
    if (m_closed)
        return;
    if (m_restoreTimer.isActive()) {
        log(QStringLiteral("reconnecting now"));
        m_restoreTimer.stop();
        restore();
    } else if (isConnected() && !m_pongTimer.isActive()) {
        sendPing();
    }
}

void RealtimeService::sendPing()
{
    send(eventFrame(QStringLiteral("pusher:ping"), orderedObject({})));
    // One deadline per silence: a later ping does not push the first one's deadline back.
    if (m_socket && !m_pongTimer.isActive())
        m_pongTimer.start();
}

void RealtimeService::onPongMissed()
{
    const QString why =
        QStringLiteral("no answer to ping within %1 ms").arg(qint64(m_options.pongTimeout.count()));
    log(why);
    // A half-open socket may never report its end: give it up ourselves.
    if (WebSocket *socket = m_socket)
        dropSocket(socket, true);
    scheduleReconnect(why);
}

void RealtimeService::onConnectionConfirmed()
{
    m_hasConnectedBefore = true;
    m_failures = 0;
    updateState();
}

void RealtimeService::onChannelConfirmed(const QString &channel)
{
    m_confirmedChannels.insert(channel);
    finishResumeWhenConfirmed();
}

void RealtimeService::finishResumeWhenConfirmed()
{
    // Still restoring: the end of the restore decides.
    if (!m_resumePending || m_restoring || !m_resumeTimer.isActive())
        return;
    for (const QString &subscribed : std::as_const(m_subscribed))
        if (!m_confirmedChannels.contains(subscribed))
            return;
    finishResume();
}

void RealtimeService::finishResume()
{
    m_resumeTimer.stop();
    if (!m_resumePending || !isConnected())
        return;
    m_resumePending = false;
    log(QStringLiteral("resumed"));
    QMetaObject::invokeMethod(this, &RealtimeService::resumed, Qt::QueuedConnection);
}

QCoro::Task<> RealtimeService::restore()
{
    if (m_closed || m_restoring)
        co_return;
    m_restoring = true;
    QPointer self(this);

    bool connected = true;
    try {
        co_await ensureConnected();
    } catch (const std::exception &) {
        connected = false; // logged by ensureConnected
    }
    if (!self)
        co_return;

    while (connected && !m_closed && !m_restoreList.isEmpty()) {
        if (!isConnected())
            break; // lost again: the loss has scheduled the next restore
        const QString channel = m_restoreList.takeFirst();
        co_await subscribe(channel);
        if (!self)
            co_return;
        if (channel == onlineChannel && m_subscribed.contains(channel))
            scheduleStatusBroadcast(); // others lost our status when we left the channel
    }
    m_restoring = false;

    // Keep trying, a little later each time, until everything that was subscribed is back (or
    // unsubscribed) and a lost connection is confirmed again.
    const bool unfinished = !m_restoreList.isEmpty() || (m_resumePending && !isConnected());
    if (!m_closed && unfinished && !m_restoreTimer.isActive()) {
        startRetryTimer();
        co_return;
    }
    // Announce the way back once the server has confirmed the channels (subscriptions whose
    // confirmation never comes do not hold it back for long).
    if (m_resumePending && isConnected()) {
        m_resumeTimer.start();
        finishResumeWhenConfirmed();
    }
}

QCoro::Task<std::optional<RealtimeService::ChannelAuth>>
RealtimeService::authForChannel(QString channel)
{
    if (!isConnected())
        co_return std::nullopt;
    const QString socketId = *m_socketId;

    QPointer self(this);
    const std::optional<QString> token = co_await m_tokens.readToken();
    if (!self || !token || token->isEmpty())
        co_return std::nullopt;

    ApiRequest request;
    request.method = "POST";
    request.path = kAuthPath;
    request.body = FormUrlEncoded{
        {{QStringLiteral("socket_id"), socketId}, {QStringLiteral("channel_name"), channel}}};
    request.headers = {
        {"Authorization", "Bearer " + token->toUtf8()},
        {"Accept", "application/json"},
        {"Content-Type", "application/x-www-form-urlencoded"},
    };

    std::optional<ApiResponse> response;
    QString failure;
    try {
        response = co_await m_api.send(std::move(request));
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return std::nullopt;
    if (!response) {
        log(QStringLiteral("auth POST failed for ") + channel + QStringLiteral(": ") + failure);
        co_return std::nullopt;
    }

    const QJsonObject body = response->object();
    const QJsonValue auth = body.value(QLatin1String("auth"));
    if (!response->isObject() || !auth.isString()) {
        log(QStringLiteral("auth response unexpected: ") + QString::fromUtf8(response->raw));
        co_return std::nullopt;
    }

    ChannelAuth result{auth.toString(), std::nullopt};
    const QJsonValue channelData = body.value(QLatin1String("channel_data"));
    if (channelData.isString())
        result.channelData = channelData.toString();
    else if (!channelData.isUndefined() && !channelData.isNull())
        result.channelData = QString::fromUtf8(encodeValue(channelData));
    co_return result;
}

QCoro::Task<> RealtimeService::subscribe(QString channel)
{
    // A closed client stays closed (after sign-out nothing may open a connection again).
    if (m_closed || m_subscribed.contains(channel))
        co_return;
    m_subscribed.append(channel);

    QPointer self(this);
    QString failure;
    try {
        co_await ensureConnected();
        if (!self)
            co_return;
        const std::optional<QString> socketId = m_socketId;
        const std::optional<ChannelAuth> auth = co_await authForChannel(channel);
        if (!self)
            co_return;
        if (!auth) {
            log(QStringLiteral("could not authorize ") + channel +
                QStringLiteral(", skip subscribe"));
            m_subscribed.removeOne(channel);
            co_return;
        }
        // Unsubscribed while authorising, or the connection that the signature was made for is
        // gone (the restore subscribes the channel again on the new one).
        if (!m_subscribed.contains(channel) || m_socketId != socketId)
            co_return;

        RawJson data = auth->channelData
                           ? orderedObject({{QStringLiteral("channel"), channel},
                                            {QStringLiteral("auth"), auth->auth},
                                            {QStringLiteral("channel_data"), *auth->channelData}})
                           : orderedObject({{QStringLiteral("channel"), channel},
                                            {QStringLiteral("auth"), auth->auth}});
        send(eventFrame(QStringLiteral("pusher:subscribe"), std::move(data)));
        co_return;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    m_subscribed.removeOne(channel);
    log(QStringLiteral("subscribe error for ") + channel + QStringLiteral(": ") + failure);
}

void RealtimeService::unsubscribe(const QString &channel)
{
    // Nor should a pending restore bring it back.
    m_restoreList.removeAll(channel);
    if (!m_subscribed.contains(channel))
        return;
    send(channelFrame(QStringLiteral("pusher:unsubscribe"), channel));
    m_subscribed.removeOne(channel);
}

void RealtimeService::send(const QByteArray &frame)
{
    if (!m_socket)
        return;
    try {
        if (!m_socket->isOpen())
            throw RealtimeError(QStringLiteral("socket not open"));
        if (!m_socket->sendText(frame))
            throw RealtimeError(QStringLiteral("socket refused the frame"));
    } catch (const std::exception &error) {
        log(QStringLiteral("send failed: ") + errorText(error));
    }
}

void RealtimeService::scheduleStatusBroadcast()
{
    QTimer::singleShot(m_options.statusBroadcastDelay, this, [this] { broadcastMyStatus(); });
}

// --- incoming frames -----------------------------------------------------------------------

void RealtimeService::onMessage(const QByteArray &raw)
{
    try {
        if (raw.size() > kMaxFrameBytes)
            throw RealtimeError(QStringLiteral("frame too large"));
        const std::optional<IncomingFrame> frame = decodeFrame(raw);
        if (!frame)
            return; // JSON, but not an object
        dispatch(*frame);
    } catch (const std::exception &error) {
        log(QStringLiteral("parse failed: ") + errorText(error) + QStringLiteral(" raw=") +
            shortened(raw));
    }
}

void RealtimeService::dispatch(const IncomingFrame &frame)
{
    const QString &event = frame.event;
    const QString &channel = frame.channel;

    if (event == QLatin1String("pusher:connection_established")) {
        const QJsonValue id = frame.data.map().value(QLatin1String("socket_id"));
        if (id.isUndefined())
            m_socketId.reset();
        else
            m_socketId = valueText(id);
        log(QStringLiteral("connected: socket_id=") + m_socketId.value_or(QStringLiteral("null")));
        if (m_connectSignal)
            m_connectSignal->complete();
        onConnectionConfirmed();
    } else if (event == QLatin1String("pusher:pong")) {
        // Any frame stops the ping's deadline (see openSocket).
    } else if (event == QLatin1String("pusher:ping")) {
        // The server checks an idle connection this way and drops it without an answer.
        send(eventFrame(QStringLiteral("pusher:pong"), orderedObject({})));
    } else if (event == QLatin1String("pusher:error")) {
        log(QStringLiteral("pusher error: ") + QString::fromUtf8(encodeValue(frame.data.map())));
    } else if (event == QLatin1String("pusher_internal:subscription_succeeded")) {
        log(QStringLiteral("subscribed: ") + channel);
        if (channel.startsWith(QLatin1String("presence-")))
            onPresenceSubscribed(channel, frame.data.map());
        onChannelConfirmed(channel);
    } else if (event == QLatin1String("pusher_internal:member_added")) {
        if (channel.startsWith(QLatin1String("presence-")))
            onMemberAdded(channel, frame.data.map());
    } else if (event == QLatin1String("pusher_internal:member_removed")) {
        if (channel.startsWith(QLatin1String("presence-")))
            onMemberRemoved(channel, frame.data.map());
    } else if (event == QLatin1String("client-typing") && channel.startsWith(roomChannelPrefix)) {
        onTyping(frame);
    } else if (event == QLatin1String("client-status") && channel == onlineChannel) {
        onClientStatus(frame);
    } else if (!channel.isEmpty()) {
        publishEvent(RealtimeEvent{channel, event, frame.data});
    }
}

void RealtimeService::publishEvent(RealtimeEvent event)
{
    if (m_eventsClosed)
        return;
    m_published.push_back(std::move(event));
    if (!m_deliveryTimer.isActive())
        m_deliveryTimer.start();
}

void RealtimeService::deliverPublishedEvents()
{
    // One at a time off the front: a listener that runs a nested event loop lets a later
    // delivery take the rest, still in order.
    m_deliveryTimer.stop();
    while (!m_published.empty()) {
        const RealtimeEvent event = std::move(m_published.front());
        m_published.pop_front();
        emit eventReceived(event);
    }
}

} // namespace tamiro
