#pragma once

#include "platform/secure_store.h"

#include <QHash>

namespace tamiro::testing {

// A secure store in memory: the real TokenStorage on top of it, without a keyring.
class MemorySecureStore : public SecureStore {
public:
    explicit MemorySecureStore(QHash<QString, QString> initial = {})
        : m_values(std::move(initial))
    {
    }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto it = m_values.constFind(key);
        co_return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<> removeAll() override
    {
        m_values.clear();
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

} // namespace tamiro::testing
