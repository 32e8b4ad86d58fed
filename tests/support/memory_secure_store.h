#pragma once

// The user's secure store in memory, for tests that run the real TokenStorage without a keyring
// (the keyring itself has its own test). Values live in this store, or in a map shared with the
// test when one is given; the test can read and change them through `values`, count clears,
// and hear of every call (to make one fail, throw from `onCall`).

#include "platform/secure_store.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace tamiro::testing {

class MemorySecureStore final : public SecureStore {
public:
    MemorySecureStore()
        : MemorySecureStore(std::make_shared<QHash<QString, QString>>())
    {
    }
    explicit MemorySecureStore(QHash<QString, QString> initial)
        : MemorySecureStore(std::make_shared<QHash<QString, QString>>(std::move(initial)))
    {
    }
    // Shares the map: the test still sees it after the store has gone (a restart).
    explicit MemorySecureStore(std::shared_ptr<QHash<QString, QString>> shared)
        : m_shared(std::move(shared))
        , values(*m_shared)
    {
    }

private:
    std::shared_ptr<QHash<QString, QString>> m_shared;

public:
    QHash<QString, QString> &values;
    int removeAllCalls = 0;
    std::function<void(const QString &operation)> onCall;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (onCall)
            onCall(QStringLiteral("read"));
        const auto it = values.constFind(key);
        co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        if (onCall)
            onCall(QStringLiteral("write"));
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> removeAll() override
    {
        if (onCall)
            onCall(QStringLiteral("removeAll"));
        ++removeAllCalls;
        values.clear();
        co_return;
    }
};

} // namespace tamiro::testing
