#pragma once

#include "shell/sidebar_room_list_model.h"
#include "widgets/start_dm_sheet_state.h"

#include "providers/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace tamiro {

class ProviderContainer;
class Router;
class StartDmSheetState;
class Subscription;

// The desktop sidebar: the tenant tile, the group and DM lists with their row rules, the links,
// the user tile and the version footer, rebuilt from the shared state and the current route.
// Holds no data of its own beyond the local order of the group lists.
class SidebarState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(
        QObject *container READ containerObject WRITE setContainerObject NOTIFY containerChanged)

    Q_PROPERTY(SidebarRoomListModel *favoriteGroups READ favoriteGroups CONSTANT)
    Q_PROPERTY(SidebarRoomListModel *otherGroups READ otherGroups CONSTANT)
    Q_PROPERTY(SidebarRoomListModel *directMessages READ directMessages CONSTANT)
    Q_PROPERTY(bool roomsLoading READ roomsLoading NOTIFY listsChanged)
    Q_PROPERTY(bool directMessagesLoading READ directMessagesLoading NOTIFY listsChanged)

    Q_PROPERTY(bool hasTenant READ hasTenant NOTIFY accountChanged)
    Q_PROPERTY(QString tenantName READ tenantName NOTIFY accountChanged)
    Q_PROPERTY(QString tenantHost READ tenantHost NOTIFY accountChanged)
    Q_PROPERTY(QString tenantLogoUrl READ tenantLogoUrl NOTIFY accountChanged)
    Q_PROPERTY(qint64 otherTenantsUnread READ otherTenantsUnread NOTIFY accountChanged)
    Q_PROPERTY(QString otherTenantsBadge READ otherTenantsBadge NOTIFY accountChanged)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY accountChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY accountChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY accountChanged)
    Q_PROPERTY(QString userAvatarUrl READ userAvatarUrl NOTIFY accountChanged)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY hasUpdateChanged)

    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(bool settingsSelected READ settingsSelected NOTIFY locationChanged)
    Q_PROPERTY(bool versionSelected READ versionSelected NOTIFY locationChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY accountChanged)

public:
    explicit SidebarState(QObject *parent = nullptr);
    SidebarState(ProviderContainer *container, QObject *parent = nullptr);
    ~SidebarState() override;

    QObject *containerObject() const;
    void setContainerObject(QObject *container);

    SidebarRoomListModel *favoriteGroups() const { return m_favorites; }
    SidebarRoomListModel *otherGroups() const { return m_others; }
    SidebarRoomListModel *directMessages() const { return m_dms; }
    bool roomsLoading() const { return m_roomsLoading; }
    bool directMessagesLoading() const { return m_dmsLoading; }

    bool hasTenant() const { return m_tenantCode.has_value(); }
    QString tenantName() const { return m_tenantName; }
    QString tenantHost() const { return m_tenantHost; }
    QString tenantLogoUrl() const { return m_tenantLogoUrl; }
    qint64 otherTenantsUnread() const { return m_otherTenantsUnread; }
    QString otherTenantsBadge() const;
    bool hasUser() const { return m_hasUser; }
    QString userName() const { return m_userName; }
    QString userEmail() const { return m_userEmail; }
    QString userAvatarUrl() const { return m_userAvatarUrl; }
    bool hasUpdate() const { return m_hasUpdate; }

    QString location() const { return m_location; }
    bool settingsSelected() const { return m_location.startsWith(QLatin1String("/settings")); }
    bool versionSelected() const { return m_location.startsWith(QLatin1String("/version")); }
    QString versionText() const { return m_versionText; }

    // Navigation of the entries (failures ignored).
    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void openRoom(qint64 roomId);
    // A group row dropped: `newIndex` counted before the row is taken out (0 to count). The new
    // order shows at once and is saved for the current tenant; a failed save leaves it on screen
    // and shows a snackbar.
    Q_INVOKABLE void moveGroup(bool favorites, int oldIndex, int newIndex);
    // Signs out everywhere, then goes to the sign-in screen.
    Q_INVOKABLE void logout();
    // The state of a start-DM picker working in this sidebar's container (owned by the caller
    // through QML's ownership).
    Q_INVOKABLE tamiro::StartDmSheetState *createStartDmState();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void listsChanged();
    void accountChanged();
    void hasUpdateChanged();
    void locationChanged();
    // A transient message at the bottom of the window (durationMs 0: the snackbar's default).
    void notice(const QString &text, int durationMs);
    // The order of a group list was saved (tests).
    void reorderSaved(const QList<qint64> &ids);

private:
    void start();
    void updateRooms();
    void updateDirectMessages();
    void updateAccount();
    void setHasUpdate(bool hasUpdate);
    void updatePresence();
    void updateLocation();
    QCoro::Task<> saveOrder(QString tenant, QList<qint64> ids);
    QCoro::Task<> doLogout();

    QPointer<ProviderContainer> m_container;
    bool m_started = false;
    std::vector<std::unique_ptr<Subscription>> m_subscriptions;
    std::shared_ptr<Router> m_router;

    SidebarRoomListModel *m_favorites;
    SidebarRoomListModel *m_others;
    SidebarRoomListModel *m_dms;
    bool m_roomsLoading = false;
    bool m_dmsLoading = false;

    std::optional<QString> m_tenantCode;
    QString m_tenantName = QStringLiteral("タミロ");
    QString m_tenantHost;
    QString m_tenantLogoUrl;
    qint64 m_otherTenantsUnread = 0;
    bool m_hasUser = false;
    QString m_userName;
    QString m_userEmail;
    QString m_userAvatarUrl;
    bool m_hasUpdate = false;
    QString m_location;
    QString m_versionText;
};

} // namespace tamiro
