#pragma once

#include "services/realtime/realtime_service.h"

#include <QObject>
#include <QPointer>
#include <QSet>

namespace tamiro {

// A set of user ids that follows one of RealtimeService's streams (online or away users),
// starting from its current value: the notifier behind onlineUsersProvider and
// awayUsersProvider.
class PresenceSetNotifier : public QObject {
    Q_OBJECT
public:
    enum class Kind { Online, Away };

    PresenceSetNotifier(RealtimeService *service, Kind kind, QObject *parent = nullptr)
        : QObject(parent)
        , m_service(service)
    {
        if (!service)
            return;
        if (kind == Kind::Online) {
            m_state = service->currentOnlineUsers();
            connect(service, &RealtimeService::onlineUsersChanged, this,
                    &PresenceSetNotifier::setState);
        } else {
            m_state = service->currentAwayUsers();
            connect(service, &RealtimeService::awayUsersChanged, this,
                    &PresenceSetNotifier::setState);
        }
    }

    const QSet<qint64> &state() const { return m_state; }

signals:
    void stateChanged();

private:
    void setState(const QSet<qint64> &users)
    {
        if (users == m_state)
            return;
        m_state = users;
        emit stateChanged();
    }

    QPointer<RealtimeService> m_service;
    QSet<qint64> m_state;
};

} // namespace tamiro
