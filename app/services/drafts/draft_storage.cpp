#include "services/drafts/draft_storage.h"

#include "platform/preferences/preferences_store.h"

namespace tamiro {

DraftStorage::DraftStorage(std::shared_ptr<PreferencesStore> store,
                           std::chrono::milliseconds debounce, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(debounce);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        try {
            flushInternal();
        } catch (const std::exception &) {
            // Nobody waits for a timed write; a failed one loses only this draft.
        }
    });
}

DraftStorage::~DraftStorage() = default;

QString DraftStorage::keyFor(qint64 roomId)
{
    return keyPrefix + QString::number(roomId);
}

QCoro::Task<QString> DraftStorage::load(qint64 roomId)
{
    co_return m_store->stringValue(keyFor(roomId)).value_or(QString());
}

void DraftStorage::save(qint64 roomId, const QString &text)
{
    m_pendingKey = keyFor(roomId);
    m_pendingText = text;
    m_timer.start();
}

QCoro::Task<> DraftStorage::flush()
{
    m_timer.stop();
    flushInternal();
    co_return;
}

QCoro::Task<> DraftStorage::clear(qint64 roomId)
{
    m_timer.stop();
    m_pendingKey.reset();
    m_pendingText.clear();
    m_store->remove(keyFor(roomId));
    co_return;
}

void DraftStorage::clearAll()
{
    m_timer.stop();
    m_pendingKey.reset();
    m_pendingText.clear();
    m_store->removeKeysStartingWith(keyPrefix);
}

void DraftStorage::flushInternal()
{
    if (!m_pendingKey)
        return;
    // Empty the slot before writing, so a text is written at most once and a later save
    // starts afresh.
    const QString key = *std::exchange(m_pendingKey, std::nullopt);
    const QString text = std::exchange(m_pendingText, QString());
    if (!text.isEmpty())
        m_store->setString(key, text);
    else
        m_store->remove(key);
}

} // namespace tamiro
