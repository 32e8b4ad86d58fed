#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace tamiro {

// Search as you type: runs a search once typing has paused for the delay, and hands on only
// the answer to the latest search started. An answer to an older query is dropped whenever it
// arrives, also after the newer one, so a slow answer for "a" never replaces the list already
// shown for "ab". Failures of the latest search are reported, older ones dropped as well.
//
// The search is a function that starts the request for a query and gives its task, or none
// when nothing can be searched now (no tenant): then nothing runs and nothing is reported.
// It must not be a capturing coroutine lambda (its captures die with the function object);
// return the task of a coroutine that takes its arguments by value instead. The answer goes
// to `apply`, typed, on the UI thread, only while this object exists.
class DebouncedQuery : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)

public:
    template <typename T> using Search = std::function<std::optional<QCoro::Task<T>>(QString)>;

    explicit DebouncedQuery(std::chrono::milliseconds delay, QObject *parent = nullptr);
    ~DebouncedQuery() override;

    template <typename T> void setSearch(Search<T> search, std::function<void(T)> apply)
    {
        m_start = [search = std::move(search),
                   apply = std::move(apply)](QString query) -> std::optional<Answer> {
            std::optional<QCoro::Task<T>> task = search(std::move(query));
            if (!task)
                return std::nullopt;
            return awaitAnswer<T>(std::move(*task), apply);
        };
    }

    std::chrono::milliseconds delay() const;
    void setDelay(std::chrono::milliseconds delay);

    // The text typed last.
    QString query() const { return m_query; }
    // The latest search is running.
    bool isLoading() const { return m_loading; }

    // The text changed: searches with it (as typed) once typing pauses.
    void setQuery(const QString &text);
    // Searches for the current text now (a screen's first search), without waiting.
    void searchNow();
    // Stops a waiting search and drops the answers still on their way.
    void cancel();

signals:
    void loadingChanged();
    // The answer to `query` has been applied.
    void answered(const QString &query);
    // The latest search failed; `errorText` is the failure's text form.
    void failed(const QString &query, const QString &errorText);

private:
    // The answer of one search, ready to be applied.
    using Answer = QCoro::Task<std::function<void()>>;

    template <typename T>
    static Answer awaitAnswer(QCoro::Task<T> task, std::function<void(T)> apply)
    {
        T result = co_await std::move(task);
        co_return bindAnswer<T>(std::move(apply), std::move(result));
    }
    // Outside the coroutine: GCC 12 mishandles some temporaries made inside one.
    template <typename T>
    static std::function<void()> bindAnswer(std::function<void(T)> apply, T result)
    {
        return [apply = std::move(apply), result = std::move(result)]() mutable {
            apply(std::move(result));
        };
    }

    void run(QString query);
    QCoro::Task<> deliver(Answer answer, quint64 generation, QString query);
    void setLoading(bool loading);

    std::function<std::optional<Answer>(QString)> m_start;
    QTimer m_timer;
    QString m_query;
    quint64 m_generation = 0;
    bool m_loading = false;
};

} // namespace tamiro
