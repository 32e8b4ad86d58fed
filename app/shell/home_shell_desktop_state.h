#pragma once

#include "models/room.h"
#include "services/realtime/realtime_event.h"

#include "providers/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tamiro {

class ProviderContainer;
class RealtimeService;
class Subscription;
class WindowsNotifier;

// The background work of the signed-in desktop shell: realtime subscriptions for the user's
// channel, the presence channel and every room of the lists; reloading the lists when an event
// says they changed; refreshing the account and tenants every 30 s; the unread total for the
// badge; and the toast decision for new messages. Starts when created (QML: when its
// properties are set), stops everything when destroyed.
class HomeShellDesktopState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The container to work in; unset: the application's.
    Q_PROPERTY(
        QObject *container READ containerObject WRITE setContainerObject NOTIFY containerChanged)
    // The window whose first frame triggers the reload of the lists.
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit HomeShellDesktopState(QObject *parent = nullptr);
    // Starts at once in `container` (tests, C++ owners).
    HomeShellDesktopState(ProviderContainer *container, QObject *parent = nullptr);
    ~HomeShellDesktopState() override;

    QObject *containerObject() const;
    void setContainerObject(QObject *container);
    ProviderContainer *container() const { return m_container; }
    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // Whether a file of the application's QML module exists ("screens/chat/ChatScreen.qml"),
    // so the shell can show a screen that is not part of every build yet.
    Q_INVOKABLE static bool hasModuleFile(const QString &relativePath);

    // The rooms whose channels this shell asked for.
    QSet<qint64> subscribedRoomIds() const { return m_subscribedRoomIds; }
    std::optional<qint64> ownUserId() const { return m_ownUserId; }
    bool isStarted() const { return m_started; }

    // Stops the background work and releases the subscriptions (also done by the destructor).
    void dispose();

    // QQmlParserStatus
    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void windowChanged();
    // Reported after the toast decision ran for a new message (tests, diagnostics): whether a
    // toast was requested.
    void toastDecided(bool shown);
    // The lists were invalidated after the first frame.
    void firstFrameReload();

private:
    void start();
    void syncSubscriptions(const QList<Room> &rooms);
    void onRealtimeEvent(const RealtimeEvent &event);
    void updateBadge(qint64 count);
    void onFirstFrame();
    WindowsNotifier &notifier() const;
    QCoro::Task<> refreshTenants();
    QCoro::Task<> maybeShowDesktopNotification(RealtimeEvent event);

    QPointer<ProviderContainer> m_container;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameConnection;
    bool m_started = false;
    bool m_disposed = false;
    bool m_firstFrameSeen = false;

    QTimer m_refreshTimer;
    std::shared_ptr<RealtimeService> m_realtime;
    QMetaObject::Connection m_eventConnection;
    QSet<qint64> m_subscribedRoomIds;
    std::unique_ptr<Subscription> m_roomsListener;
    std::unique_ptr<Subscription> m_dmListener;
    std::unique_ptr<Subscription> m_unreadListener;
    std::optional<qint64> m_ownUserId;
};

} // namespace tamiro
