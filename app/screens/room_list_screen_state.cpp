/*
 * Feeds one list model from either the group rooms or the direct messages, chosen by m_kind. Each
 * update of the chosen cell passes through update, which fills the model, derives the status text
 * and ends a running refresh. Direct messages also follow the online and away sets, and a timer
 * renews the relative times. Reloading works by invalidating the cell, so its result comes back
 * through the same listener.
 */
#include "screens/room_list_screen_state.h"

#include "providers/data_providers.h"
#include "providers/presence_providers.h"
#include "providers/provider_container.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "services/log.h"

namespace tamiro {

RoomListScreenState::RoomListScreenState(Kind kind, ProviderContainer *container, QObject *parent)
    : ScreenState(container, parent)
    , m_kind(kind)
    , m_rooms(new SidebarRoomListModel(false, this))
{
}

RoomListScreenState::~RoomListScreenState() = default;

void RoomListScreenState::onStart()
{
    ProviderContainer &c = *container();
    const auto &cell = m_kind == Kind::Groups ? roomsProvider : dmListProvider;
    m_subscriptions.push_back(std::make_unique<Subscription>(c.listen(
        cell, [this](const AsyncValue<QList<Room>> &value) { update(value); }, true)));
    if (m_kind == Kind::DirectMessages) {
        try {
            // The set passed in is ignored: the model takes the online and away sets together, so
            // either change reads both again.
            auto presence = [this](const QSet<qint64> &) { updatePresence(); };
            m_subscriptions.push_back(
                std::make_unique<Subscription>(c.listen(onlineUsersProvider, presence)));
            m_subscriptions.push_back(
                std::make_unique<Subscription>(c.listen(awayUsersProvider, presence)));
            // Gives the rows their presence now, without waiting for a change in either set. If
            // presence throws, the list goes on without it.
            updatePresence();
        } catch (const std::exception &error) {
            logError(QStringLiteral("Realtime"), QStringLiteral("DM list without presence"), error);
        }
    }
    // The interval is in milliseconds: 60 * 1000 is one minute.
    m_clockTimer.setInterval(60 * 1000);
    connect(&m_clockTimer, &QTimer::timeout, m_rooms, &SidebarRoomListModel::refreshRelativeTimes);
    m_clockTimer.start();
    try {
        m_router = c.read(routerProvider);
    } catch (const std::exception &error) {
        logError(QStringLiteral("main"), QStringLiteral("room list without router"), error);
    }
}

void RoomListScreenState::update(const AsyncValue<QList<Room>> &value)
{
    QList<Room> rooms = value.valueOr({});
    if (m_kind == Kind::Groups) {
        rooms.removeIf([](const Room &room) { return room.type() != QLatin1String("group"); });
    }
    m_rooms->setRooms(rooms);

    QString status;
    // An error outranks any value, and loading is reported only while there is no value at all.
    // Emptiness is judged after the filter above, so three rooms of which none is a "group" give
    // "empty" on the groups screen.
    if (value.hasError())
        status = QStringLiteral("error");
    else if (!value.hasValue())
        status = QStringLiteral("loading");
    else
        status = rooms.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    const QString errorText = value.hasError() ? value.errorText() : QString();
    if (status != m_status || errorText != m_errorText) {
        m_status = status;
        m_errorText = errorText;
        emit statusChanged();
    }
    // Values that are still loading keep the refresh indicator on; the first settled one, data or
    // error, turns it off.
    if (m_refreshing && !value.isLoading()) {
        m_refreshing = false;
        emit refreshingChanged();
    }
}

void RoomListScreenState::updatePresence()
{
    if (!container())
        return;
    m_rooms->setPresence(container()->read(onlineUsersProvider),
                         container()->read(awayUsersProvider));
}

void RoomListScreenState::invalidateList()
{
    if (container())
        container()->invalidate(m_kind == Kind::Groups ? roomsProvider : dmListProvider);
}

void RoomListScreenState::refresh()
{
    if (!isStarted() || m_refreshing)
        return;
    // Set before the invalidation, because update clears the flag and an answer arriving at once
    // would otherwise be missed.
    m_refreshing = true;
    emit refreshingChanged();
    invalidateList();
}

void RoomListScreenState::reload()
{
    invalidateList();
}

void RoomListScreenState::firstFrameShown()
{
    // A call without a container does not use up the one reload, so a later call can still do it.
    if (m_firstFrameSeen || !container())
        return;
    m_firstFrameSeen = true;
    // The rooms screen reloads both lists, the DM list only its own.
    if (m_kind == Kind::Groups)
        container()->invalidate(roomsProvider);
    container()->invalidate(dmListProvider);
}

void RoomListScreenState::openRoom(qint64 roomId)
{
    go(QStringLiteral("/rooms/") + QString::number(roomId));
}

void RoomListScreenState::go(const QString &location)
{
    // Navigation errors are logged here and do not reach the caller; without a router the call
    // does nothing.
    try {
        if (m_router)
            m_router->go(location);
    } catch (const std::exception &error) {
        logError(QStringLiteral("main"), QStringLiteral("navigation failed"), error);
    }
}

} // namespace tamiro
