#pragma once

#include "providers/async_value.h"
#include "screens/screen_state.h"
#include "shell/sidebar_room_list_model.h"

#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace tamiro {

class Router;
class Subscription;

// The narrow shell's list of rooms (the groups) or of direct messages: one list cell shown as
// rows with the row rules applied, the body it is in (loading, error, empty or the list), pull
// to refresh that waits for the reloaded list, and the navigation of its rows. The two lists
// differ in their cell, which rooms they keep and whether presence matters.
class RoomListScreenState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the rooms or the DM list")
    Q_PROPERTY(tamiro::SidebarRoomListModel *rooms READ rooms CONSTANT)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // A pull to refresh is waiting for the reloaded list.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    ~RoomListScreenState() override;

    SidebarRoomListModel *rooms() const { return m_rooms; }
    QString status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    bool refreshing() const { return m_refreshing; }

    // Pull to refresh: fetches the list again; `refreshing` until the answer is in.
    Q_INVOKABLE void refresh();
    // The reload button of the error body.
    Q_INVOKABLE void reload();
    // The screen's first frame is up: its list is fetched again, and on the rooms screen the
    // DM list too (once).
    Q_INVOKABLE void firstFrameShown();
    Q_INVOKABLE void openRoom(qint64 roomId);
    Q_INVOKABLE void go(const QString &location);

signals:
    void statusChanged();
    void refreshingChanged();

protected:
    enum class Kind { Groups, DirectMessages };
    RoomListScreenState(Kind kind, ProviderContainer *container, QObject *parent);
    void onStart() override;

private:
    void update(const AsyncValue<QList<Room>> &value);
    void updatePresence();
    void invalidateList();

    Kind m_kind;
    SidebarRoomListModel *m_rooms;
    std::vector<std::unique_ptr<Subscription>> m_subscriptions;
    std::shared_ptr<Router> m_router;
    QString m_status = QStringLiteral("loading");
    QString m_errorText;
    bool m_refreshing = false;
    bool m_firstFrameSeen = false;
    // Ages the rows' relative times while the list is shown.
    QTimer m_clockTimer;
};

} // namespace tamiro
