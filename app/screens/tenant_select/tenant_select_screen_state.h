#pragma once

#include "screens/screen_state.h"
#include "screens/tenant_select/tenant_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tamiro {

class ProviderContainer;
class Subscription;

// The tenant selection screen: the tenants of the current sign-in, choosing one, sign-out.
class TenantSelectScreenState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TenantListModel *tenants READ tenants CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit TenantSelectScreenState(QObject *parent = nullptr);
    // Starts at once in `container`.
    TenantSelectScreenState(ProviderContainer *container, QObject *parent = nullptr);
    ~TenantSelectScreenState() override;

    TenantListModel *tenants() const { return m_tenants; }
    bool busy() const { return m_busy; }

    // After the first frame: ask the service again for the tenants' unread counts and roles.
    Q_INVOKABLE void refresh();
    // Makes the tenant current, stores its code, then goes to the room list.
    Q_INVOKABLE void selectTenant(const QString &code);
    // Signs out everywhere, then goes to the sign-in screen.
    Q_INVOKABLE void logout();

signals:
    void busyChanged();

protected:
    // Shows the tenants of the sign-in and follows their changes.
    void onStart() override;

private:
    QCoro::Task<> doRefresh();
    QCoro::Task<> doSelect(QString code);
    QCoro::Task<> doLogout();
    void setBusy(bool busy);

    TenantListModel *m_tenants;
    std::unique_ptr<Subscription> m_authSubscription;
    bool m_busy = false;
};

} // namespace tamiro
