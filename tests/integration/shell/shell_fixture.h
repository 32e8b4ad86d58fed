#pragma once

// The signed-in desktop shell against an in-process devserver: a container signed in as a demo
// user with a tenant current (real services, realtime with short timings), a notifier whose
// platform records what would reach the screen, and a second member who writes messages.

#include "fake_sign_in_browser.h"
#include "memory_secure_store.h"
#include "task_wait.h"

#include "dev_server.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "routing/router_provider.h"
#include "services/api_client.h"
#include "services/api_error.h"
#include "services/mobile_api_service.h"
#include "services/notifiers/windows_notifier.h"
#include "services/token_storage.h"
#include "shell/home_shell_options.h"
#include "test_mode.h"

#include <QStringList>
#include <QtTest>

#include <memory>

namespace tamiro::testing {

inline const QString sato = QStringLiteral("hina.sato@example.jp");       // id 1, acme owner
inline const QString suzuki = QStringLiteral("hiroto.suzuki@example.jp"); // id 2
inline const QString tanaka = QStringLiteral("ren.tanaka@example.jp");    // id 4
constexpr int kTimeout = 20000;

// What the notification surfaces were asked to do, in order ("toast <tag>", "flash",
// "stopFlash", "unread <n>").
struct NotifierRecord {
    QList<ToastRequest> toasts;
    QStringList calls;
    ToastPresenter::ActivationHandler activate;
};

class RecordingToasts : public ToastPresenter {
public:
    explicit RecordingToasts(std::shared_ptr<NotifierRecord> record)
        : m_record(std::move(record))
    {
    }
    void registerActivation(ActivationHandler handler) override
    {
        m_record->activate = std::move(handler);
    }
    void show(const ToastRequest &toast) override
    {
        m_record->toasts.append(toast);
        m_record->calls.append(QStringLiteral("toast ") + toast.tag);
    }

private:
    std::shared_ptr<NotifierRecord> m_record;
};

class RecordingAttention : public TaskbarAttention {
public:
    explicit RecordingAttention(std::shared_ptr<NotifierRecord> record)
        : m_record(std::move(record))
    {
    }
    void flash() override { m_record->calls.append(QStringLiteral("flash")); }
    void stopFlash() override { m_record->calls.append(QStringLiteral("stopFlash")); }

private:
    std::shared_ptr<NotifierRecord> m_record;
};

class RecordingUnread : public UnreadIndicator {
public:
    explicit RecordingUnread(std::shared_ptr<NotifierRecord> record)
        : m_record(std::move(record))
    {
    }
    void setUnreadCount(int count, const QString &) override
    {
        m_record->calls.append(QStringLiteral("unread ") + QString::number(count));
    }

private:
    std::shared_ptr<NotifierRecord> m_record;
};

inline std::unique_ptr<WindowsNotifier> recordingNotifier(std::shared_ptr<NotifierRecord> record)
{
    WindowsNotifier::Platform platform;
    platform.toasts = std::make_unique<RecordingToasts>(record);
    platform.attention = std::make_unique<RecordingAttention>(record);
    platform.unread = std::make_unique<RecordingUnread>(record);
    return std::make_unique<WindowsNotifier>(std::move(platform));
}

inline RealtimeOptions shortRealtimeOptions()
{
    using namespace std::chrono_literals;
    RealtimeOptions options;
    options.connectTimeout = 5000ms;
    options.reconnectDelay = 200ms;
    options.statusBroadcastDelay = 50ms;
    options.deviceId = RealtimeService::generateDeviceId();
    return options;
}

struct ShellSetup {
    HomeShellOptions options;
    std::vector<Override> extra;
};

// A container signed in as `email` with `tenant` current; the router lives (as in the
// application) and the sign-in has been restored when this returns.
inline std::unique_ptr<ProviderContainer> signedInContainer(devserver::DevServer &server,
                                                            const QString &email,
                                                            const QString &tenant,
                                                            ShellSetup setup = {})
{
    QHash<QString, QString> values{{TokenStorage::tokenKey, server.issueToken(email)},
                                   {TokenStorage::tenantKey, tenant}};
    std::vector<Override> overrides{
        deploymentSettingsProvider.overrideWithValue(
            DeploymentSettings::fromBuild().withOrigin(server.origin())),
        // Nobody signs in through a window in these tests.
        signInBrowserProvider.overrideWithValue(
            std::make_shared<FakeSignInBrowser>(FakeSignInBrowser::Mode::Cancel)),
        tokenStorageProvider.overrideWith([values](Ref) {
            return std::make_shared<TokenStorage>(std::make_unique<MemorySecureStore>(values));
        }),
        realtimeOptionsProvider.overrideWithValue(shortRealtimeOptions()),
        homeShellOptionsProvider.overrideWithValue(setup.options),
    };
    for (Override &o : setup.extra)
        overrides.push_back(std::move(o));
    auto c = std::make_unique<ProviderContainer>(std::move(overrides));
    c->read(routerProvider);
    const auto signedIn = [&] {
        const AsyncValue<AuthSnapshot> state = c->read(authStateProvider);
        return state.hasData() && state.value()->isSignedIn() &&
               c->read(currentTenantCodeProvider) == std::optional<QString>(tenant);
    };
    [&] { QTRY_VERIFY_WITH_TIMEOUT(signedIn(), kTimeout); }();
    return c;
}

// Another member of the tenant, talking to the same devserver over HTTP.
class OtherMember {
public:
    OtherMember(devserver::DevServer &server, const QString &email)
        : m_tokens(std::make_unique<MemorySecureStore>(
              QHash<QString, QString>{{TokenStorage::tokenKey, server.issueToken(email)}}))
        , m_api(DeploymentSettings::fromBuild().withOrigin(server.origin()), m_tokens)
        , m_service(m_api)
    {
    }
    ChatMessage post(qint64 roomId, const QString &body, const QString &tenant = "acme")
    {
        return await(m_service.postMessage(tenant, roomId, {}, body, std::nullopt));
    }
    MobileApiService &api() { return m_service; }

private:
    TokenStorage m_tokens;
    ApiClient m_api;
    MobileApiService m_service;
};

// The ids of a list cell's current data.
inline QList<qint64> idsOf(const AsyncValue<QList<Room>> &value)
{
    QList<qint64> ids;
    for (const Room &room : value.valueOr({}))
        ids.append(room.id());
    return ids;
}

} // namespace tamiro::testing
