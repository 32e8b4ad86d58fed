/*
 * Fills the callbacks that link the message composer to the application's providers. Each one
 * except send holds a weak pointer to the container, checks it, and looks its provider up at the
 * moment of the call. Once the container is destroyed they do nothing, give no user or, for
 * fetchMe, throw.
 */
#include "screens/chat/composer_hooks.h"

#include "providers/auth_providers.h"
#include "providers/presence_providers.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "services/auth_service.h"
#include "services/auth_state_notifier.h"
#include "services/mobile_api_service.h"
#include "services/realtime/idle_detector.h"
#include "services/realtime/realtime_service.h"

namespace tamiro {

MessageComposerState::Hooks composerHooks(ProviderContainer &container,
                                          std::function<QCoro::Task<>(QString, QStringList)> send)
{
    // QPointer turns null when the container is destroyed, so a hook called later does not follow
    // a dangling reference.
    QPointer<ProviderContainer> scope(&container);
    MessageComposerState::Hooks hooks;
    hooks.send = std::move(send);
    hooks.currentUser = [scope]() -> std::optional<AppUser> {
        if (!scope)
            return std::nullopt;
        const auto snapshot = scope->read(authStateProvider).value();
        return snapshot ? snapshot->user : std::nullopt;
    };
    hooks.setDnd = [scope](int minutes) -> QCoro::Task<> {
        if (!scope)
            co_return;
        // Read into a local before the wait: the captured scope lives in the lambda, not in the
        // coroutine frame, and is not used after suspension.
        auto api = scope->read(mobileApiProvider);
        co_await api->setDnd(minutes);
    };
    hooks.fetchMe = [scope]() -> QCoro::Task<AuthResult> {
        if (!scope)
            throw std::runtime_error("the application is closing");
        auto auth = scope->read(authServiceProvider);
        co_return co_await auth->fetchMe();
    };
    hooks.setLoggedIn = [scope](const AuthResult &me) {
        if (scope)
            authStateProvider.notifier(*scope)->setLoggedIn(me.user, me.tenants, me.appVersions);
    };
    hooks.sendTyping = [scope](qint64 roomId, const QString &name) {
        if (scope)
            scope->read(realtimeServiceProvider)->sendTyping(roomId, name);
    };
    hooks.recordActivity = [scope] {
        if (scope)
            scope->read(idleDetectorProvider)->recordActivity();
    };
    return hooks;
}

} // namespace tamiro
