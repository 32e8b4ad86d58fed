#pragma once

#include "screens/side_list_state.h"

#include "models/chat_task.h"
#include "providers/provider_container.h"

#include <QDateTime>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tamiro {

// The task list of one room ("/rooms/<id>/tasks"): one status filter at a time ("open" at
// first, "done" or "all"), each showing its own cached list; ticking a task asks the service
// first and shows the change only when the reloaded list arrives; pulling the list down loads
// it again.
class TaskListScreenState : public tamiro::SideListState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    explicit TaskListScreenState(QObject *parent = nullptr);
    // Starts at once in `container`.
    TaskListScreenState(ProviderContainer *container, qint64 roomId, QObject *parent = nullptr);
    ~TaskListScreenState() override;

    QString filter() const { return m_filter; }
    // "open", "done" or "all"; anything else is ignored.
    void setFilter(const QString &filter);
    // A pull to refresh is running: the list has been asked for again and has not arrived yet.
    bool refreshing() const { return m_refreshing; }

    // Ticks the task done, or opens it again when it is done; a failure is a notice
    // "更新失敗: ..." and the list stays as it is.
    Q_INVOKABLE void toggle(qint64 taskId);
    // Loads the current filter's list again; `refreshing` until it arrives.
    Q_INVOKABLE void refresh();

    // The "now" that decides which rows are overdue (tests); the clock by default.
    void setClock(std::function<QDateTime()> clock);

signals:
    void filterChanged();
    void refreshingChanged();
    // A toggle's answer came (successful or not).
    void toggled(qint64 taskId, bool ok);

protected:
    void onStart() override;

private:
    QCoro::Task<> doToggle(ChatTask task);
    void follow();
    void setRefreshing(bool refreshing);

    QString m_filter = QStringLiteral("open");
    bool m_refreshing = false;
    QList<ChatTask> m_tasks;
    std::function<QDateTime()> m_clock;
    Subscription m_list;
};

} // namespace tamiro
