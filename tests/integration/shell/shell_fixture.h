#pragma once

// The signed-in desktop shell against an in-process devserver: the shell's overrides for a
// signed-in container (realtime with short timings, the shell's options), a notifier whose
// platform records what would reach the screen, and a second member who writes messages.

#include "memory_secure_store.h"
#include "signed_in_container.h"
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
    options.reconnectMaxDelay = 800ms;
    options.statusBroadcastDelay = 50ms;
    options.deviceId = RealtimeService::generateDeviceId();
    return options;
}

struct ShellSetup {
    HomeShellOptions options;
    std::vector<Override> extra;
};

// What signedInContainer() is given for a shell test: short realtime timings, the shell's
// options and the test's own overrides (which win).
inline std::vector<Override> shellOverrides(ShellSetup setup = {})
{
    std::vector<Override> overrides = std::move(setup.extra);
    overrides.push_back(realtimeOptionsProvider.overrideWithValue(shortRealtimeOptions()));
    overrides.push_back(homeShellOptionsProvider.overrideWithValue(setup.options));
    return overrides;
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
