/*
 * Stores texts in the system keychain, one asynchronous job per entry, and keeps an index entry
 * naming the keys written. Each operation builds a job, hands it to run() and awaits it, so
 * failures and timeouts surface as SecureStoreError. Writing extends the index and removeAll walks
 * it.
 */
#include "platform/keychain_secure_store.h"

#include "services/signal_wait.h"

#include <qt6keychain/keychain.h>

#include <chrono>

namespace tamiro {

namespace {

// A locked keyring may ask the user for a password first, so this is generous.
constexpr std::chrono::seconds kJobTimeout{120};

// The coroutine can resume from within the job's own finished signal, where deleting the job at
// once would pull it from under its emitter.
struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};
template <typename T> using JobPtr = std::unique_ptr<T, JobDeleter>;

[[noreturn]] void fail(const QString &message)
{
    // Skips one frame, fail itself, so the trace starts at its caller.
    throw SecureStoreError(message, captureStackFrames(1, 3));
}

// Runs the job and waits for it; throws on a failure other than "not found" (reported as
// false).
QCoro::Task<bool> run(QKeychain::Job *job)
{
    // JobPtr owns the job. With auto-delete left on, the job would also delete itself, and error()
    // and textData() are still read after it finishes.
    job->setAutoDelete(false);
    job->start();
    const bool finished = co_await waitForSignal(job, &QKeychain::Job::finished, kJobTimeout);
    if (!finished)
        fail(QStringLiteral("secure store did not answer"));
    // Tested before the general error check, so a missing entry is an ordinary result.
    if (job->error() == QKeychain::EntryNotFound)
        co_return false;
    if (job->error() != QKeychain::NoError)
        fail(job->errorString());
    co_return true;
}

} // namespace

SecureStoreError::SecureStoreError(QString message, QStringList stackFrames)
    : m_message(std::move(message))
    , m_frames(std::move(stackFrames))
    , m_text((QStringLiteral("SecureStoreError: ") + m_message).toUtf8())
{
}

std::unique_ptr<SecureStore> SecureStore::create(const QString &service)
{
    return std::make_unique<KeychainSecureStore>(service);
}

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    co_return co_await readEntry(key);
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    co_await writeEntry(key, value);
    QStringList keys = co_await indexedKeys();
    // The index is rewritten only for a new key; overwriting a known one leaves it alone.
    if (!keys.contains(key)) {
        keys.append(key);
        // Names are separated by line feeds, so a key must not contain one: it would be read back
        // as two keys.
        co_await writeEntry(indexKey(), keys.join(QLatin1Char('\n')));
    }
}

QCoro::Task<> KeychainSecureStore::removeAll()
{
    const QStringList keys = co_await indexedKeys();
    for (const QString &key : keys)
        co_await deleteEntry(key);
    // The index goes last: if a deletion above throws, the names are still there for another
    // attempt.
    co_await deleteEntry(indexKey());
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::readEntry(QString key)
{
    JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
    job->setKey(key);
    if (!co_await run(job.get()))
        co_return std::nullopt;
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::writeEntry(QString key, QString value)
{
    JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
    job->setKey(key);
    job->setTextData(value);
    co_await run(job.get());
}

QCoro::Task<> KeychainSecureStore::deleteEntry(QString key)
{
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    // The result is ignored because deleting an absent entry counts as done.
    co_await run(job.get());
}

QCoro::Task<QStringList> KeychainSecureStore::indexedKeys()
{
    const std::optional<QString> index = co_await readEntry(indexKey());
    if (!index || index->isEmpty())
        co_return QStringList{};
    co_return index->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace tamiro
