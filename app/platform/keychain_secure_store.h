#pragma once

#include "platform/secure_store.h"

#include <QSet>

namespace tamiro {

// SecureStore over qtkeychain. The keychain APIs cannot list the entries of a service, so the
// store keeps the names of the keys it wrote in one extra entry; removeAll deletes those.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> removeAll() override;

    static QString indexKey() { return QStringLiteral("tamiro_store_keys"); }

private:
    QCoro::Task<std::optional<QString>> readEntry(QString key);
    QCoro::Task<> writeEntry(QString key, QString value);
    QCoro::Task<> deleteEntry(QString key);
    QCoro::Task<QStringList> indexedKeys();

    QString m_service;
};

} // namespace tamiro
