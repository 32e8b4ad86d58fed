#pragma once

#include "models/room.h"
#include "providers/async_value.h"
#include "screens/screen_state.h"
#include "services/folded_run.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/room_lease.h"
#include "shell/toast_decision.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <unordered_map>

namespace tamiro {

template <class T> class FutureProvider;
class RealtimeService;
class Subscription;
class WindowsNotifier;

// The background work of a signed-in shell, whichever layout shows it: realtime subscriptions
// for the user's channel, the presence channel and every room of the lists (one lease per
// room); reloading the lists when an event says they changed; refreshing the account and
// tenants every 30 s; the unread total for the badge; and, where the shell shows toasts, the
// toast decision for new messages. Stops everything when disposed or destroyed.
//
// The shells differ only in their parameters, set before it starts: the badge's log tag, whether
// new messages make toasts, and the window whose first frame reloads the lists (none: no reload).
class ShellSessionState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The window whose first frame triggers the reload of the lists.
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // The tag of the badge's log line ("[<tag>] -> N"); the desktop's by default.
    Q_PROPERTY(QString badgeLogTag READ badgeLogTag WRITE setBadgeLogTag NOTIFY parametersChanged)
    // Whether new messages from others are considered for a toast (the desktop shell's do).
    Q_PROPERTY(bool showsToasts READ showsToasts WRITE setShowsToasts NOTIFY parametersChanged)
    // The session of the shell this one replaces when the window crosses the width threshold:
    // on start this takes over its room leases and user channel and stops it, so the channels
    // both shells need stay subscribed through the switch.
    Q_PROPERTY(tamiro::ShellSessionState *predecessor READ predecessor WRITE setPredecessor NOTIFY
                   parametersChanged)

public:
    static inline const QString desktopBadgeTag = QStringLiteral("Badge/Desktop");
    static inline const QString mobileBadgeTag = QStringLiteral("Badge/Mobile");

    explicit ShellSessionState(ProviderContainer *container = nullptr, QObject *parent = nullptr);
    ~ShellSessionState() override;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    QString badgeLogTag() const { return m_badgeLogTag; }
    void setBadgeLogTag(const QString &tag);
    bool showsToasts() const { return m_showsToasts; }
    void setShowsToasts(bool shows);
    ShellSessionState *predecessor() const { return m_predecessor; }
    void setPredecessor(ShellSessionState *previous);

    // The rooms whose channels this shell holds.
    QSet<qint64> subscribedRoomIds() const;
    std::optional<qint64> ownUserId() const { return m_ownUserId; }

    // Stops the background work and releases the subscriptions (also done by the destructor).
    void dispose();

    // After a lost connection: the room and DM lists and the tenants' unread counts load again,
    // and each room whose unread count rose meanwhile gets at most one toast for what came in
    // (where this shell shows toasts).
    void catchUp();

signals:
    void windowChanged();
    void parametersChanged();
    // Reported after the toast decision ran for a new message (tests, diagnostics): whether a
    // toast was requested.
    void toastDecided(bool shown);
    // The lists were invalidated after the first frame.
    void firstFrameReload();

protected:
    void onStart() override;

private:
    void syncSubscriptions(const QList<Room> &rooms);
    void onRealtimeEvent(const RealtimeEvent &event);
    void updateBadge(qint64 count);
    void onFirstFrame();
    void takeOver(ShellSessionState &previous);
    WindowsNotifier &notifier() const;
    // One refresh of the account and tenants at a time: asked again while one runs, it runs once
    // more after it.
    QCoro::Task<> refreshTenants();
    QCoro::Task<> refreshTenantsOnce();
    // Reloads a list after an event. While the list is being fetched, the reload waits for that
    // fetch to end (`waiting`), and any number of events meanwhile make that one reload: a burst
    // of events (a busy room, a slow server) costs one request in flight and one after it, not a
    // request per event that the server must still answer.
    void reloadList(const FutureProvider<QList<Room>> &list, bool &waiting);
    // The list's cell changed: a reload that waited for the fetch runs now that it has ended.
    void reloadIfWaiting(const FutureProvider<QList<Room>> &list, bool &waiting,
                         const AsyncValue<QList<Room>> &value);
    QCoro::Task<> maybeShowDesktopNotification(RealtimeEvent event);
    // A reloaded list during a catch-up: rooms whose unread count rose against `before` get
    // their summary toast, then `before` is spent.
    void noticeCaughtUp(std::optional<QHash<qint64, qint64>> &before,
                        const AsyncValue<QList<Room>> &list);
    QCoro::Task<> toastCaughtUp(qint64 roomId, qint64 rose);
    // Shows the toast (and flashes for a mention) when there is one; says what was decided.
    void present(const std::optional<shell::PlannedToast> &toast);
    shell::ToastDecision::Inputs toastInputs(bool focused) const;

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameConnection;
    QString m_badgeLogTag = desktopBadgeTag;
    bool m_showsToasts = true;
    QPointer<ShellSessionState> m_predecessor;
    // The user channel went to the session that replaced this one.
    bool m_userChannelHandedOver = false;
    bool m_disposed = false;
    bool m_firstFrameSeen = false;

    QTimer m_refreshTimer;
    std::shared_ptr<RealtimeService> m_realtime;
    QMetaObject::Connection m_eventConnection;
    QMetaObject::Connection m_resumedConnection;
    // Rooms that have been in the lists once keep their lease until the shell goes.
    std::unordered_map<qint64, RoomLease> m_roomLeases;
    std::unique_ptr<Subscription> m_roomsListener;
    std::unique_ptr<Subscription> m_dmListener;
    std::unique_ptr<Subscription> m_unreadListener;
    std::optional<qint64> m_ownUserId;
    bool m_roomsReloadWaiting = false;
    bool m_dmsReloadWaiting = false;
    FoldedRun m_tenantsRefresh;
    // Unread counts by room as they stood when a catch-up began, one per list, until the
    // list has loaded again.
    std::optional<QHash<qint64, qint64>> m_roomsBeforeCatchUp;
    std::optional<QHash<qint64, qint64>> m_dmsBeforeCatchUp;
    // Messages that made a live toast decision: a catch-up does not toast them again.
    QSet<qint64> m_decidedMessageIds;
};

} // namespace tamiro
