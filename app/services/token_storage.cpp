/*
 * Serves the token and the tenant code from a cache in front of the secure store, and from a
 * process-wide map once the store has thrown. Each store call may suspend, letting other
 * operations on the same instance run meanwhile, so the fallback flag is checked again after a
 * successful wait. The switch to memory is never undone for an instance.
 */
#include "services/token_storage.h"

#include "services/log.h"

namespace tamiro {

namespace {
const QString kTag = QStringLiteral("TokenStorage");
}

TokenStorage::TokenStorage(std::unique_ptr<SecureStore> store)
    : m_store(std::move(store))
{
}

TokenStorage::TokenStorage(const DeploymentSettings &settings)
    : TokenStorage(SecureStore::create(settings.appIdentifier))
{
}

TokenStorage::~TokenStorage() = default;

QHash<QString, QString> &TokenStorage::memory()
{
    // Instances that have fallen back share this map and see each other's values.
    static QHash<QString, QString> map;
    return map;
}

QCoro::Task<std::optional<QString>> TokenStorage::readToken()
{
    return safeRead(tokenKey);
}

QCoro::Task<> TokenStorage::writeToken(QString token)
{
    return safeWrite(tokenKey, token);
}

QCoro::Task<std::optional<QString>> TokenStorage::readTenant()
{
    return safeRead(tenantKey);
}

QCoro::Task<> TokenStorage::writeTenant(QString code)
{
    return safeWrite(tenantKey, code);
}

static std::optional<QString> memoryValue(const QString &key)
{
    const auto it = TokenStorage::memory().constFind(key);
    if (it == TokenStorage::memory().constEnd())
        return std::nullopt;
    return *it;
}

// The key is taken by value so that it lives in the coroutine's frame across the wait.
QCoro::Task<std::optional<QString>> TokenStorage::safeRead(QString key)
{
    if (m_useMemoryFallback)
        co_return memoryValue(key);
    // A cached nullopt is a hit too: an entry known to be absent is not looked up again.
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        co_return *it;
    const quint64 generation = m_generation;
    try {
        std::optional<QString> value = co_await m_store->read(key);
        // If a write raised the generation from 4 to 5 during the wait, the value read is still
        // returned but not cached.
        if (generation == m_generation && !m_useMemoryFallback)
            m_cache.insert(key, value);
        else if (m_useMemoryFallback)
            co_return memoryValue(key);
        co_return value;
    } catch (const SecureStoreError &error) {
        logError(kTag, QStringLiteral("Keychain read failed, fallback to memory"), error);
        const QStringList frames = error.stackFrames();
        if (frames.isEmpty())
            logLine(kTag, QStringLiteral("(no stack trace available on this platform)"));
        for (int i = 0; i < frames.size() && i < 3; ++i)
            logLine(kTag, QStringLiteral("#%1 %2").arg(i).arg(frames.at(i)));
    }
    m_useMemoryFallback = true;
    m_cache.clear();
    co_return memoryValue(key);
}

QCoro::Task<> TokenStorage::safeWrite(QString key, QString value)
{
    if (!m_useMemoryFallback) {
        // Done before the wait, so that a read already under way cannot put the old value back in
        // the cache.
        ++m_generation;
        m_cache.remove(key);
        try {
            co_await m_store->write(key, value);
            if (!m_useMemoryFallback)
                m_cache.insert(key, value);
            co_return;
        } catch (const SecureStoreError &error) {
            logError(kTag, QStringLiteral("Keychain write failed, fallback to memory"), error);
        }
        m_useMemoryFallback = true;
        m_cache.clear();
    }
    // Also reached after a failed store write, so the value is kept in memory instead.
    memory().insert(key, value);
}

QCoro::Task<> TokenStorage::clear()
{
    if (!m_useMemoryFallback) {
        ++m_generation;
        m_cache.clear();
        try {
            co_await m_store->removeAll();
            if (!m_useMemoryFallback) {
                // Remembers both entries as absent, which spares the next reads a trip to the
                // store.
                m_cache.insert(tokenKey, std::nullopt);
                m_cache.insert(tenantKey, std::nullopt);
            }
            co_return;
        } catch (const SecureStoreError &error) {
            logError(kTag, QStringLiteral("Keychain clear failed, fallback to memory"), error);
        }
        m_useMemoryFallback = true;
    }
    memory().clear();
}

} // namespace tamiro
