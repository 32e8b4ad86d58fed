#pragma once

#include "providers/async_value.h"
#include "services/auth_snapshot.h"
#include "services/realtime/reconnect_backoff.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace tamiro {

class AuthService;
class ConnectivityMonitor;
class PushService;
class TokenStorage;

// Holds the sign-in state: loading while the stored sign-in is restored, then data with a
// signed-in or signed-out snapshot (never an error). Created once per run; creation starts the
// restore.
//
// Only a refused token (401) ends the stored sign-in. When the service cannot be reached (no
// route, time-out, a server error, an answer that is not the service's), the token is kept:
// the state is signed out with `isServiceUnreachable()`, so the sign-in screen says so, and the
// check runs again by itself (later each time, and at once when the network comes back) until
// it gets an answer.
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
        // Says when to check again at once (network up, wake); may be null.
        ConnectivityMonitor *connectivity = nullptr;
        // The delays between checks of an unreachable service (see ReconnectBackoff).
        std::chrono::milliseconds retryDelay{5000};
        std::chrono::milliseconds retryMaxDelay{60000};
    };

    explicit AuthStateNotifier(Dependencies dependencies, QObject *parent = nullptr);
    ~AuthStateNotifier() override;

    const AsyncValue<AuthSnapshot> &state() const { return m_state; }
    // The data's snapshot; none while loading.
    std::optional<AuthSnapshot> snapshot() const { return m_state.value(); }
    bool isRestoring() const { return m_state.isLoading(); }
    // The stored sign-in could not be checked because the service did not answer; the token
    // is kept and the check repeats.
    bool isServiceUnreachable() const { return m_unreachable; }
    // A repeated check is running now.
    bool isRetrying() const { return m_retrying; }
    // Checks the stored sign-in again now (the retry button); nothing when it is not waiting.
    void retryRestore();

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
    // isServiceUnreachable or isRetrying changed.
    void reachabilityChanged();

private:
    QCoro::Task<> bootstrap();
    QCoro::Task<> checkStoredSignIn();
    QCoro::Task<> retryStoredSignIn();
    void setUnreachable(bool unreachable);
    void setRetrying(bool retrying);
    void setState(AsyncValue<AuthSnapshot> state);
    void setCurrentTenantCode(const std::optional<QString> &code);

    Dependencies m_deps;
    AsyncValue<AuthSnapshot> m_state;
    bool m_unreachable = false;
    bool m_retrying = false;
    int m_failures = 0;
    // Counts sign-ins and sign-outs, so that a check that outlived one leaves it alone.
    int m_generation = 0;
    ReconnectBackoff m_backoff;
    QTimer m_retryTimer;
};

} // namespace tamiro
