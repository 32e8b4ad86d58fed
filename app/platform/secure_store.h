#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tamiro {

// A failure of the user's secure store. Carries the stack frames where it was raised, as far
// as the platform can tell (empty when it cannot).
class SecureStoreError : public std::exception {
public:
    explicit SecureStoreError(QString message, QStringList stackFrames = {});
    QString message() const { return m_message; }
    const QStringList &stackFrames() const { return m_frames; }
    const char *what() const noexcept override { return m_text.constData(); }

private:
    QString m_message;
    QStringList m_frames;
    QByteArray m_text;
};

// The user's secure key-value store for this application (per user, survives restarts).
// Every operation throws SecureStoreError when the store cannot be used.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removes every entry this application keeps in the store.
    virtual QCoro::Task<> removeAll() = 0;

    // The platform's store (Secret Service / KWallet on Linux, Credential Manager on Windows)
    // for the given service name.
    static std::unique_ptr<SecureStore> create(const QString &service);
};

// The first `count` frames of the caller's stack, innermost first, skipping `skip` frames of
// its own. Empty when the platform offers no stack traces.
QStringList captureStackFrames(int skip, int count);

} // namespace tamiro
