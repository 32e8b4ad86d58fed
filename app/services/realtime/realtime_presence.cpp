// Presence members, away status across devices and typing notices of RealtimeService.

#include "realtime_service.h"

#include "services/log.h"
#include "services/realtime/realtime_frames.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

namespace tamiro {

using namespace realtime_detail;

namespace {

// The device key for the away flag that the presence channel reported before any of the
// user's devices announced a status.
const QString kInitialDevice = QStringLiteral("__initial__");

// A typing notice counts for under six seconds.
constexpr qint64 kTypingLifetimeMs = 6000;
// More people typing at once than any room has: older notices make way (a member sending
// notices in a loop cannot grow the list).
constexpr qsizetype kMaxTypingPerRoom = 50;
// Devices of one user whose away status is tracked; notices from further devices are ignored.
constexpr qsizetype kMaxDevicesPerUser = 16;

// The comparison is strict: only the JSON boolean true counts, so a missing member, the string
// "true" or the number 1 all read as not away.
bool isAwayInfo(const QJsonValue &info)
{
    return info.isObject() && info.toObject().value(QLatin1String("away")) == QJsonValue(true);
}

} // namespace

QString RealtimeService::myDeviceId()
{
    if (m_myDeviceId.isEmpty()) {
        // The static is drawn once per process, so services created one after another without a
        // configured id present themselves as the same device. Once chosen, the id is kept in
        // m_myDeviceId.
        static const QString runDeviceId = generateDeviceId();
        m_myDeviceId = m_options.deviceId.isEmpty() ? runDeviceId : m_options.deviceId;
    }
    return m_myDeviceId;
}

// Sixteen random bytes become 32 hex characters. Each byte is padded to two digits (10 gives
// "0a"), which keeps the length fixed.
QString RealtimeService::generateDeviceId()
{
    // QRandomGenerator::system() draws from the operating system's secure source.
    QString id;
    id.reserve(32);
    for (int i = 0; i < 16; ++i)
        id += QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(256), 2, 16,
                                       QLatin1Char('0'));
    return id;
}

// Milliseconds from a monotonic clock, so changing the system time neither expires nor prolongs
// typing notices. The starting point is arbitrary: only differences between two readings mean
// anything. A clock given in the options must use the same unit.
qint64 RealtimeService::now() const
{
    if (m_options.clock)
        return m_options.clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QSet<qint64> RealtimeService::currentOnlineUsers() const
{
    return m_presenceMembers.value(onlineChannel);
}

void RealtimeService::setMyAway(bool away)
{
    if (away == m_myAway)
        return;
    // Must be set before the broadcast, which reads m_myAway for both the local record and the
    // frame.
    m_myAway = away;
    broadcastMyStatus();
}

void RealtimeService::sendTyping(qint64 roomId, const QString &userName)
{
    if (!m_myUserId)
        return;
    const QString channel = roomChannelPrefix + QString::number(roomId);
    // A channel enters m_subscribed when its subscription starts, so this check does not wait for
    // the server's confirmation.
    if (!m_subscribed.contains(channel))
        return;
    const RawJson data = orderedObject({{QStringLiteral("user_id"), QJsonValue(*m_myUserId)},
                                        {QStringLiteral("user_name"), userName}});
    send(orderedObject({{QStringLiteral("event"), QStringLiteral("client-typing")},
                        {QStringLiteral("channel"), channel},
                        {QStringLiteral("data"), data}})
             .text);
}

// Lists who is typing in the order in which they began. Being const, it only filters out old
// notices; removing them is left to onTyping and the room's timer.
QList<TypingUser> RealtimeService::typingUsersForRoom(qint64 roomId) const
{
    const auto room = m_typing.constFind(roomId);
    if (room == m_typing.constEnd() || room->times.isEmpty() || room->names.isEmpty())
        return {};
    const qint64 current = now();
    QList<TypingUser> users;
    for (qint64 userId : room->order) {
        // Whole seconds, truncated: a notice counts until just under six seconds.
        const qint64 elapsedSeconds = (current - room->times.value(userId)) / 1000;
        const auto name = room->names.constFind(userId);
        if (elapsedSeconds <= 5 && name != room->names.constEnd())
            users.append({userId, *name});
    }
    return users;
}

void RealtimeService::onPresenceSubscribed(const QString &channel, const QJsonObject &data)
{
    const QJsonObject hash =
        data.value(QLatin1String("presence")).toObject().value(QLatin1String("hash")).toObject();
    QSet<qint64> members;
    for (auto it = hash.begin(); it != hash.end(); ++it) {
        // The keys of the hash are the user ids; a key that is not a decimal integer is skipped
        // without losing the other members.
        const std::optional<qint64> userId = readUserId(it.key());
        if (!userId)
            continue;
        members.insert(*userId);
        // While m_myUserId is unset, this comparison is true for everybody. Our own status comes
        // from broadcastMyStatus, not from what the channel reports.
        if (channel == onlineChannel && *userId != m_myUserId && isAwayInfo(it.value())) {
            m_deviceStatuses[*userId].insert(kInitialDevice, true);
            recomputeUserAway(*userId);
        }
    }
    // Replaces the whole set rather than adding to it, so people who left while we were
    // disconnected disappear after a new subscription.
    m_presenceMembers.insert(channel, members);
    publishPresenceMembers();
}

void RealtimeService::onMemberAdded(const QString &channel, const QJsonObject &data)
{
    const std::optional<qint64> userId = readUserId(data.value(QLatin1String("user_id")));
    if (!userId)
        return;
    m_presenceMembers[channel].insert(*userId);
    publishPresenceMembers();
    if (channel != onlineChannel)
        return;
    if (*userId != m_myUserId && isAwayInfo(data.value(QLatin1String("user_info")))) {
        m_deviceStatuses[*userId].insert(kInitialDevice, true);
        recomputeUserAway(*userId);
    }
    // The newcomer has not heard our status yet.
    broadcastMyStatus();
}

void RealtimeService::onMemberRemoved(const QString &channel, const QJsonObject &data)
{
    const std::optional<qint64> userId = readUserId(data.value(QLatin1String("user_id")));
    if (!userId)
        return;
    // Looked up with find, because operator[] would create an empty set for a channel that has no
    // entry.
    const auto members = m_presenceMembers.find(channel);
    if (members != m_presenceMembers.end())
        members->remove(*userId);
    publishPresenceMembers();
    if (channel != onlineChannel)
        return;
    // All device entries go, including the initial one, so a user who comes back is judged afresh
    // by what is reported then.
    m_deviceStatuses.remove(*userId);
    if (m_awayUsers.remove(*userId))
        publishAwayUsers();
}

void RealtimeService::onClientStatus(const IncomingFrame &frame)
{
    const QJsonObject data = frame.data.map();
    const std::optional<qint64> userId = readUserId(data.value(QLatin1String("user_id")));
    const QJsonValue deviceValue = data.value(QLatin1String("device_id"));
    const QString deviceId = valueText(deviceValue);
    const bool away = data.value(QLatin1String("away")) == QJsonValue(true);
    if (!userId || deviceValue.isUndefined() || deviceId.isEmpty())
        return;
    // On presence channels the server stamps client events with the sender's authenticated
    // user id: a member must not set the status of somebody else.
    const QJsonValue sender = frame.root().value(QLatin1String("user_id"));
    // A frame without a stamp is accepted. A stamp that cannot be read as an id gives nullopt,
    // which differs from userId, so that frame is dropped.
    if (!sender.isUndefined() && readUserId(sender) != userId)
        return;
    QHash<QString, bool> &devices = m_deviceStatuses[*userId];
    // A device already known can still change its status when the list is full. The initial entry
    // takes a place too: with it present, 15 announced devices fill the 16 and the next new one is
    // ignored.
    if (!devices.contains(deviceId) && devices.size() >= kMaxDevicesPerUser)
        return;
    devices.insert(deviceId, away);
    recomputeUserAway(*userId);
}

void RealtimeService::onTyping(const IncomingFrame &frame)
{
    bool ok = false;
    // dispatch has already checked the prefix, so the rest should be the room number; anything
    // else clears ok and the notice is dropped below.
    const qint64 roomId = frame.channel.mid(roomChannelPrefix.size()).toLongLong(&ok, 10);
    const QJsonObject data = frame.data.map();
    const std::optional<qint64> userId = readUserId(data.value(QLatin1String("user_id")));
    // Our own other devices type too; they are not shown to ourselves.
    if (!ok || !userId || *userId == m_myUserId)
        return;
    // Only the room's members type in it; a notice naming anyone else is made up.
    const auto members = m_roomMembers.constFind(roomId);
    // A room for which setRoomMembers has not been called has no list to check against, and
    // accepts notices from anyone.
    if (members != m_roomMembers.constEnd() && !members->contains(*userId))
        return;
    const QString name = valueText(data.value(QLatin1String("user_name")));

    RoomTyping &room = m_typing[roomId];
    // Done before the lookup, so expired entries do not use up places, and somebody who resumes
    // after a pause joins at the end of the order.
    forgetExpiredTyping(room);
    if (!room.times.contains(*userId)) {
        // A repeated notice keeps its place, so the first entry is whoever began longest ago, even
        // if they typed just now. With 50 people listed, the 51st pushes that one out.
        if (room.order.size() >= kMaxTypingPerRoom)
            room.forget(room.order.first());
        room.order.append(*userId);
    }
    room.times.insert(*userId, now());
    room.names.insert(*userId, name);
    // Announced again when the notice is about to expire, so that indicators drop it.
    room.announceAt.insert(*userId, QDeadlineTimer(m_options.typingRepublishDelay));

    // Queued, so listeners run after this frame is fully handled and cannot change m_typing under
    // the reference held here.
    QMetaObject::invokeMethod(
        this, [this, roomId] { emit typingChanged(roomId); }, Qt::QueuedConnection);
    scheduleTypingAnnouncement(roomId);
}

// The four containers describe the same users and must change together: an id left in the order
// without a time would read as time 0.
void RealtimeService::RoomTyping::forget(qint64 userId)
{
    order.removeOne(userId);
    times.remove(userId);
    names.remove(userId);
    announceAt.remove(userId);
}

void RealtimeService::forgetExpiredTyping(RoomTyping &room) const
{
    const qint64 current = now();
    // Iterates over a copy, because forget() removes from room.order during the loop.
    const QList<qint64> users = room.order;
    for (const qint64 userId : users) {
        // Same limit as in typingUsersForRoom: at 5999 ms the notice stays, at 6000 ms it goes.
        // Change both together.
        if (current - room.times.value(userId) >= kTypingLifetimeMs)
            room.forget(userId);
    }
}

// Replaces the room's member list and at once drops typing notices of people no longer on it;
// listeners are told only if one was dropped.
void RealtimeService::setRoomMembers(qint64 roomId, const QSet<qint64> &userIds)
{
    m_roomMembers.insert(roomId, userIds);
    const auto found = m_typing.find(roomId);
    if (found == m_typing.end())
        return;
    const QList<qint64> typing = found->order;
    bool dropped = false;
    for (const qint64 userId : typing) {
        if (!userIds.contains(userId)) {
            found->forget(userId);
            dropped = true;
        }
    }
    if (!dropped)
        return;
    QMetaObject::invokeMethod(
        this, [this, roomId] { emit typingChanged(roomId); }, Qt::QueuedConnection);
    scheduleTypingAnnouncement(roomId);
}

// Keeps one timer per room, set to the nearest deadline in announceAt. It must be called after
// each change to that map; it also removes the room's entry once nobody is left in it.
void RealtimeService::scheduleTypingAnnouncement(qint64 roomId)
{
    const auto found = m_typing.find(roomId);
    if (found == m_typing.end())
        return;
    RoomTyping &room = *found;
    std::optional<qint64> next;
    // With 5200 ms and 1800 ms remaining, next ends at 1800. It stays empty when there are no
    // deadlines.
    for (const QDeadlineTimer &at : std::as_const(room.announceAt))
        next = std::min(next.value_or(at.remainingTime()), at.remainingTime());
    if (!next) {
        // People may remain here whose deadline was announced but whose notice has not yet expired
        // by now(); the entry is then kept without a running timer.
        if (room.order.isEmpty())
            m_typing.erase(found); // its timer is deleted later, not inside its own timeout
        return;
    }
    if (!room.timer) {
        room.timer = std::shared_ptr<QTimer>(new QTimer(this), [](QTimer *t) { t->deleteLater(); });
        room.timer->setSingleShot(true);
        connect(room.timer.get(), &QTimer::timeout, this, [this, roomId] {
            // The room is found again by its id, since its entry may have been moved or erased
            // since the timer was set up.
            const auto it = m_typing.find(roomId);
            if (it == m_typing.end())
                return;
            // One signal announces every notice due by now.
            for (auto at = it->announceAt.begin(); at != it->announceAt.end();)
                at = at->hasExpired() ? it->announceAt.erase(at) : std::next(at);
            forgetExpiredTyping(*it);
            emit typingChanged(roomId);
            // Looks the room up afresh instead of using the iterator, because a listener of the
            // signal just emitted may have changed m_typing. It then sets the timer for the
            // remaining deadlines or erases the room.
            scheduleTypingAnnouncement(roomId);
        });
    }
    // Starting a running timer replaces its deadline. A deadline already past gives 0, which fires
    // on the next pass of the event loop.
    room.timer->start(int(std::max<qint64>(*next, 0)));
}

// A user is away only when every announced device is: a phone away and a desktop active give not
// away. The initial flag decides only while no device has announced itself, and with no entries at
// all the user is not away.
void RealtimeService::recomputeUserAway(qint64 userId)
{
    bool away = false;
    const auto statuses = m_deviceStatuses.constFind(userId);
    if (statuses != m_deviceStatuses.constEnd() && !statuses->isEmpty()) {
        bool anyDevice = false;
        bool allAway = true;
        for (auto it = statuses->begin(); it != statuses->end(); ++it) {
            if (it.key() == kInitialDevice)
                continue;
            anyDevice = true;
            allAway = allAway && it.value();
        }
        away = anyDevice ? allAway : statuses->value(kInitialDevice, false);
    }

    // Most status frames change one device without changing the result, so signal and log line are
    // limited to real changes of m_awayUsers.
    const bool changed = away ? !m_awayUsers.contains(userId) : m_awayUsers.contains(userId);
    if (!changed)
        return;
    if (away)
        m_awayUsers.insert(userId);
    else
        m_awayUsers.remove(userId);

    QList<qint64> ids(m_awayUsers.begin(), m_awayUsers.end());
    // A QSet has no fixed order; sorting makes the log lines comparable.
    std::sort(ids.begin(), ids.end());
    QStringList texts;
    for (qint64 id : ids)
        texts.append(QString::number(id));
    logLine(QStringLiteral("Realtime"), QStringLiteral("awayUsers updated: [") +
                                            texts.join(QStringLiteral(", ")) + QLatin1Char(']'));
    publishAwayUsers();
}

void RealtimeService::broadcastMyStatus()
{
    if (!m_myUserId)
        return;
    const QString deviceId = myDeviceId();
    // Recorded locally even when offline. Our other devices report into the same entry through
    // onClientStatus, so our own away state also covers all of them.
    m_deviceStatuses[*m_myUserId].insert(deviceId, m_myAway);
    recomputeUserAway(*m_myUserId);
    // Nothing is lost by returning here: subscribing to the online channel, first or in a restore,
    // schedules another broadcast.
    if (!m_subscribed.contains(onlineChannel))
        return;
    const RawJson data = orderedObject({{QStringLiteral("user_id"), QJsonValue(*m_myUserId)},
                                        {QStringLiteral("device_id"), deviceId},
                                        {QStringLiteral("away"), m_myAway}});
    send(orderedObject({{QStringLiteral("event"), QStringLiteral("client-status")},
                        {QStringLiteral("channel"), onlineChannel},
                        {QStringLiteral("data"), data}})
             .text);
}

void RealtimeService::publishPresenceMembers()
{
    if (m_presenceClosed)
        return;
    // The sets travel as copies taken now, so listeners see this change, not a later one.
    const QHash<QString, QSet<qint64>> members = m_presenceMembers;
    // Both signals are emitted from the same copy, so the online users always match the member
    // sets announced just before them.
    QMetaObject::invokeMethod(
        this,
        [this, members] {
            emit presenceMembersChanged(members);
            emit onlineUsersChanged(members.value(onlineChannel));
        },
        Qt::QueuedConnection);
}

void RealtimeService::publishAwayUsers()
{
    // Each change queues its own copy, so two quick changes reach listeners as two sets, in order.
    const QSet<qint64> users = m_awayUsers;
    QMetaObject::invokeMethod(
        this, [this, users] { emit awayUsersChanged(users); }, Qt::QueuedConnection);
}

} // namespace tamiro
