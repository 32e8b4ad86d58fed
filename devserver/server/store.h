#pragma once

// SQLite storage of the devserver: one connection per server instance, the schema created on
// open and migrated by its version (PRAGMA user_version). Every statement goes through bound
// parameters.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace tamiro::devserver {

class Store {
public:
    Store();
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens (creating when needed) and migrates; false with errorString() on failure.
    bool open(const QString &path);
    QString errorString() const { return m_error; }

    // Runs a statement with positional parameters ("?"); throws std::runtime_error on failure.
    QSqlQuery exec(const QString &sql, const QVariantList &binds = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &binds = {});
    // Runs an INSERT and returns the new row id.
    qint64 insert(const QString &sql, const QVariantList &binds = {});
    bool exists(const QString &sql, const QVariantList &binds = {});

    bool isEmpty();

    // A transaction that rolls back unless committed, so a failed change leaves nothing behind.
    class Transaction {
    public:
        explicit Transaction(Store &store);
        ~Transaction();
        void commit();

    private:
        Store &m_store;
        bool m_done = false;
    };

private:
    void migrate();
    void hashWebhookTokens();
    QString m_connection;
    QSqlDatabase m_db;
    QString m_error;
};

} // namespace tamiro::devserver
