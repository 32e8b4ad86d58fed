#pragma once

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
class Subscription;

// What the narrow shell's app bar and bottom navigation show for the current location: the
// tenant and the other tenants' unread, the account menu's user, whether there is an app bar
// (a room has its own header) and a back button, the unread of the chat and DM tabs and the
// selected tab (a room that is a DM selects "DM"). The background work is the shared
// ShellSessionState's; this holds only the frame's own reading of the state.
class NarrowShellState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(
        QObject *container READ containerObject WRITE setContainerObject NOTIFY containerChanged)

    Q_PROPERTY(QString tenantName READ tenantName NOTIFY accountChanged)
    Q_PROPERTY(qint64 otherTenantsUnread READ otherTenantsUnread NOTIFY accountChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY accountChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY accountChanged)
    Q_PROPERTY(qint64 groupUnread READ groupUnread NOTIFY unreadChanged)
    Q_PROPERTY(qint64 dmUnread READ dmUnread NOTIFY unreadChanged)
    // The badges' texts ("" for no badge; "99+" from 100 up, as every unread badge).
    Q_PROPERTY(QString otherTenantsBadge READ otherTenantsBadge NOTIFY accountChanged)
    Q_PROPERTY(QString groupBadge READ groupBadge NOTIFY unreadChanged)
    Q_PROPERTY(QString dmBadge READ dmBadge NOTIFY unreadChanged)

    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(bool showAppBar READ showAppBar NOTIFY locationChanged)
    Q_PROPERTY(bool showBack READ showBack NOTIFY locationChanged)
    // 0 "チャット", 1 "DM", 2 "検索", 3 "設定".
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY selectedTabChanged)

public:
    enum Tab { ChatTab, DmTab, SearchTab, SettingsTab };
    Q_ENUM(Tab)

    explicit NarrowShellState(QObject *parent = nullptr);
    NarrowShellState(ProviderContainer *container, QObject *parent = nullptr);
    ~NarrowShellState() override;

    QObject *containerObject() const;
    void setContainerObject(QObject *container);

    QString tenantName() const { return m_tenantName; }
    qint64 otherTenantsUnread() const { return m_otherTenantsUnread; }
    QString userName() const { return m_userName; }
    QString userEmail() const { return m_userEmail; }
    qint64 groupUnread() const { return m_groupUnread; }
    qint64 dmUnread() const { return m_dmUnread; }
    QString otherTenantsBadge() const;
    QString groupBadge() const;
    QString dmBadge() const;
    QString location() const { return m_location; }
    bool showAppBar() const { return !m_roomId.has_value(); }
    bool showBack() const;
    int selectedTab() const;

    // The back button: pops when the router can, else goes to the location's parent.
    Q_INVOKABLE void back();
    // A bottom navigation destination (a Tab).
    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void switchTenant();
    // Signs out everywhere, then goes to the sign-in screen.
    Q_INVOKABLE void logout();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void accountChanged();
    void unreadChanged();
    void locationChanged();
    void selectedTabChanged();

private:
    void start();
    void go(const QString &location);
    void updateAccount();
    void updateUnread();
    void updateLocation();
    void watchRoomDetail();
    void setRoomIsDm(bool isDm);

    QPointer<ProviderContainer> m_container;
    bool m_started = false;
    std::vector<std::unique_ptr<Subscription>> m_subscriptions;
    std::unique_ptr<Subscription> m_detailListener;
    std::shared_ptr<Router> m_router;

    QString m_tenantName = QStringLiteral("タミロ");
    qint64 m_otherTenantsUnread = 0;
    QString m_userName;
    QString m_userEmail;
    qint64 m_groupUnread = 0;
    qint64 m_dmUnread = 0;
    QString m_location;
    // The room the location shows (a room or one of its side pages).
    std::optional<qint64> m_roomId;
    bool m_roomIsDm = false;
};

} // namespace tamiro
