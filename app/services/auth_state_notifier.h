#pragma once

#include "providers/async_value.h"
#include "services/auth_snapshot.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace tamiro {

class AuthService;
class PushService;
class TokenStorage;

// Holds the sign-in state: loading while the stored sign-in is restored, then data with a
// signed-in or signed-out snapshot (never an error). Created once per run; creation starts the
// restore.
class AuthStateNotifier : public QObject {
    Q_OBJECT
public:
    // What the holder reaches through the shared state container.
    struct Dependencies {
        TokenStorage *tokens = nullptr;
        AuthService *auth = nullptr;
        // Obtaining the push service may fail (throw); sign-in and sign-out go on regardless.
        std::function<PushService *()> pushService;
        // Disconnects the realtime client at sign-out (may be empty).
        std::function<QCoro::Task<>()> disconnectRealtime;
        // Forgets what this account left on the machine (unsent drafts) at sign-out (may be
        // empty).
        std::function<void()> forgetAccountData;
        // Writes the current tenant code cell.
        std::function<void(const std::optional<QString> &)> setCurrentTenantCode;
    };

    explicit AuthStateNotifier(Dependencies dependencies, QObject *parent = nullptr);
    ~AuthStateNotifier() override;

    const AsyncValue<AuthSnapshot> &state() const { return m_state; }
    // The data's snapshot; none while loading.
    std::optional<AuthSnapshot> snapshot() const { return m_state.value(); }
    bool isRestoring() const { return m_state.isLoading(); }

    // A new snapshot of the user and tenants. Without appVersions the current snapshot's are
    // kept (none while loading).
    void setLoggedIn(const AppUser &user, const QList<Tenant> &tenants,
                     std::optional<AppVersions> appVersions = std::nullopt);
    // Signs out everywhere: push, realtime, the service and the identity provider. Never
    // fails.
    QCoro::Task<> logout();
    // After a 401: no current tenant, signed out. The token store is left alone.
    void clear();

signals:
    void stateChanged();

private:
    QCoro::Task<> bootstrap();
    void setState(AsyncValue<AuthSnapshot> state);
    void setCurrentTenantCode(const std::optional<QString> &code);

    Dependencies m_deps;
    AsyncValue<AuthSnapshot> m_state;
};

} // namespace tamiro
