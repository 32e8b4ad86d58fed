/*
 * Follows two provider sets and republishes them as one state with a revision counter. Each
 * listener passes its new set along with the other one held here, so both end in setSets().
 */
#include "screens/chat/presence_watcher.h"

#include "providers/app_scope.h"
#include "providers/presence_providers.h"
#include "providers/provider_container.h"

namespace tamiro {

PresenceWatcher::PresenceWatcher(QObject *parent)
    : QObject(parent)
{
}

bool PresenceWatcher::isOnline(qint64 userId) const
{
    return userId >= 1 && m_online.contains(userId);
}

bool PresenceWatcher::isAway(qint64 userId) const
{
    // An id in the away set alone is not away.
    return isOnline(userId) && m_away.contains(userId);
}

void PresenceWatcher::setSets(const QSet<qint64> &online, const QSet<qint64> &away)
{
    if (online == m_online && away == m_away)
        return;
    m_online = online;
    m_away = away;
    // Raised after both sets are stored, so bindings woken by changed() read the new pair.
    ++m_revision;
    emit changed();
}

void PresenceWatcher::componentComplete()
{
    ProviderContainer *container = m_container ? m_container.data() : AppScope::container();
    if (!container)
        return;
    container->listen(
        onlineUsersProvider, this, [this](const QSet<qint64> &online) { setSets(online, m_away); },
        true);
    container->listen(
        awayUsersProvider, this, [this](const QSet<qint64> &away) { setSets(m_online, away); },
        true);
}

void PresenceWatcher::setContainer(ProviderContainer *container)
{
    // Only componentComplete() reads this, so a container set later is not listened to.
    m_container = container;
}

} // namespace tamiro
