#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace tamiro {

class PreferencesStore;

// The unsent composer text of each room, kept in the preferences store under
// "tamiro-draft-room-<room id>" (without the tenant: rooms with the same id share a draft).
// Writes are debounced: one pending text at a time, written once the user has stopped typing
// for the debounce delay. Store failures reach the caller of load/flush/clear; a failure of a
// timed write loses only that draft.
class DraftStorage : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDebounce{300};
    static inline const QString keyPrefix = QStringLiteral("tamiro-draft-room-");

    explicit DraftStorage(std::shared_ptr<PreferencesStore> store,
                          std::chrono::milliseconds debounce = defaultDebounce,
                          QObject *parent = nullptr);
    ~DraftStorage() override;

    // The stored draft, or "" without one. A text still waiting to be written is not seen.
    QCoro::Task<QString> load(qint64 roomId);
    // Remembers the text and restarts the debounce timer. Returns at once.
    void save(qint64 roomId, const QString &text);
    // Writes the waiting text now (composer closing).
    QCoro::Task<> flush();
    // Drops the waiting text (whichever room it belongs to) and removes the room's draft.
    QCoro::Task<> clear(qint64 roomId);
    // Drops the waiting text and every room's draft (sign-out: the next person to sign in on
    // this machine must not see them).
    void clearAll();

    bool hasPending() const { return m_pendingKey.has_value(); }

private:
    static QString keyFor(qint64 roomId);
    void flushInternal();

    std::shared_ptr<PreferencesStore> m_store;
    QTimer m_timer;
    std::optional<QString> m_pendingKey;
    QString m_pendingText;
};

} // namespace tamiro
