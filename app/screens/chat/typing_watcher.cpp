#include "screens/chat/typing_watcher.h"

#include "providers/app_scope.h"
#include "providers/provider_container.h"
#include "providers/realtime_providers.h"
#include "screens/chat/message_format.h"
#include "services/realtime/realtime_service.h"

namespace tamiro {

TypingWatcher::TypingWatcher(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TypingWatcher::refresh);
}

TypingWatcher::~TypingWatcher()
{
    disconnect(m_connection);
}

void TypingWatcher::setRoomId(qint64 roomId)
{
    if (roomId == m_roomId)
        return;
    m_roomId = roomId;
    emit roomIdChanged();
    refresh();
}

void TypingWatcher::setOwnUserId(qint64 userId)
{
    if (userId == m_ownUserId)
        return;
    m_ownUserId = userId;
    emit ownUserIdChanged();
    refresh();
}

void TypingWatcher::componentComplete()
{
    m_complete = true;
    attach();
}

void TypingWatcher::attach()
{
    ProviderContainer *container = m_container ? m_container.data() : AppScope::container();
    if (!container)
        return;
    try {
        m_realtime = container->read(realtimeServiceProvider);
    } catch (...) {
        m_realtime.reset();
    }
    if (!m_realtime)
        return;
    m_connection =
        connect(m_realtime.get(), &RealtimeService::typingChanged, this, [this](qint64 roomId) {
            if (roomId == m_roomId)
                refresh();
        });
    m_timer.start();
    refresh();
}

void TypingWatcher::refresh()
{
    QStringList names;
    if (m_realtime && m_roomId > 0) {
        for (const TypingUser &user : m_realtime->typingUsersForRoom(m_roomId)) {
            if (user.userId != m_ownUserId)
                names.append(user.name);
        }
    }
    const QString text = chat_detail::typingText(names);
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void TypingWatcher::setContainer(ProviderContainer *container)
{
    m_container = container;
}

} // namespace tamiro
