#pragma once

#include "platform/secure_store.h"
#include "services/deployment_settings.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace tamiro {

// The API token and the chosen tenant code, kept in the user's secure store. When the store
// fails once, this instance switches to a process-wide memory map for the rest of the run. No
// operation reports failure to the caller.
class TokenStorage {
public:
    static inline const QString tokenKey = QStringLiteral("tamiro_api_token");
    static inline const QString tenantKey = QStringLiteral("tamiro_current_tenant");

    explicit TokenStorage(std::unique_ptr<SecureStore> store);
    // The platform's secure store under the application identifier.
    explicit TokenStorage(const DeploymentSettings &settings);
    ~TokenStorage();
    TokenStorage(const TokenStorage &) = delete;
    TokenStorage &operator=(const TokenStorage &) = delete;

    QCoro::Task<std::optional<QString>> readToken();
    QCoro::Task<> writeToken(QString token);
    QCoro::Task<std::optional<QString>> readTenant();
    QCoro::Task<> writeTenant(QString code);
    // Removes every entry of this application (or empties the memory map).
    QCoro::Task<> clear();

    bool useMemoryFallback() const { return m_useMemoryFallback; }

    // The memory map shared by every instance (tests reset it between cases).
    static QHash<QString, QString> &memory();

private:
    QCoro::Task<std::optional<QString>> safeRead(QString key);
    QCoro::Task<> safeWrite(QString key, QString value);

    std::unique_ptr<SecureStore> m_store;
    bool m_useMemoryFallback = false;
    // Values read from or written to the store, so that every request does not wait for the
    // keyring. The store stays the source of truth: writes and clear update this first.
    QHash<QString, std::optional<QString>> m_cache;
    // Bumped by every write and clear, so that a read that started earlier does not cache a
    // value that is no longer current.
    quint64 m_generation = 0;
};

} // namespace tamiro
