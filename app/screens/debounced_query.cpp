/*
 * Runs a query once its text has rested: setQuery() restarts a single-shot timer whose timeout
 * calls run(), as searchNow() does at once. run() starts the query and passes the pending answer
 * to deliver(), which applies it only if m_generation has not moved on meanwhile.
 */
#include "screens/debounced_query.h"

#include "services/log.h"

#include <QPointer>

namespace tamiro {

DebouncedQuery::DebouncedQuery(std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, [this] { run(m_query); });
}

DebouncedQuery::~DebouncedQuery() = default;

std::chrono::milliseconds DebouncedQuery::delay() const
{
    return m_timer.intervalAsDuration();
}

void DebouncedQuery::setDelay(std::chrono::milliseconds delay)
{
    m_timer.setInterval(delay);
}

void DebouncedQuery::setQuery(const QString &text)
{
    m_query = text;
    m_timer.start();
}

void DebouncedQuery::searchNow()
{
    run(m_query);
}

void DebouncedQuery::cancel()
{
    m_timer.stop();
    // Makes a waiting deliver() discard its answer; the request itself is not stopped.
    ++m_generation;
    setLoading(false);
}

void DebouncedQuery::run(QString query)
{
    // A direct searchNow() thus also uses up the pending timeout, and the text is not searched
    // twice.
    m_timer.stop();
    if (!m_start)
        return;
    std::optional<Answer> answer = m_start(query);
    // The generation stays as it was, so an earlier query's answer can still be applied.
    if (!answer)
        return;
    // Every answer still on its way belongs to an older query from now on.
    const quint64 generation = ++m_generation;
    setLoading(true);
    deliver(std::move(*answer), generation, std::move(query));
}

QCoro::Task<> DebouncedQuery::deliver(Answer answer, quint64 generation, QString query)
{
    // The object may be destroyed during the wait, so members are reached only through this
    // pointer afterwards.
    QPointer self(this);
    std::function<void()> apply;
    std::optional<QString> failure;
    try {
        apply = co_await std::move(answer);
    } catch (const std::exception &error) {
        failure = errorText(error);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self || generation != self->m_generation)
        co_return;
    self->setLoading(false);
    if (failure) {
        emit self->failed(query, *failure);
        co_return;
    }
    // Applying may close the screen that owns this object.
    apply();
    if (self)
        emit self->answered(query);
}

void DebouncedQuery::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

} // namespace tamiro
