/*
 * Follows the task list of one room and filter, turns its values into rows and keeps the tasks
 * themselves for toggle(). Start and filter changes both go through follow(), which replaces the
 * subscription. Refreshing and ticking do not touch the rows: they invalidate the list's provider,
 * and the new value comes in through the listener.
 */
#include "screens/tasks/task_list_screen_state.h"

#include "screens/tasks/task_rules.h"

#include "models/task_query.h"
#include "providers/data_providers.h"
#include "services/mobile_api_service.h"

namespace tamiro {

TaskListScreenState::TaskListScreenState(QObject *parent)
    : SideListState(tasks::taskRowRoles(), nullptr, parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
}

TaskListScreenState::TaskListScreenState(ProviderContainer *container, qint64 roomId,
                                         QObject *parent)
    : TaskListScreenState(parent)
{
    setContainerObject(container);
    setRoomId(roomId);
    start();
}

TaskListScreenState::~TaskListScreenState() = default;

void TaskListScreenState::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void TaskListScreenState::onStart()
{
    follow();
}

void TaskListScreenState::setFilter(const QString &filter)
{
    if (filter == m_filter || (filter != u"open" && filter != u"done" && filter != u"all"))
        return;
    m_filter = filter;
    emit filterChanged();
    if (isStarted())
        follow();
}

// Follows the list of the current filter; the previous filter's cell is let go.
void TaskListScreenState::follow()
{
    ProviderContainer *c = container();
    if (!c)
        return;
    // A refresh of the previous filter can no longer report its end once its subscription is
    // replaced, so the flag is cleared here.
    setRefreshing(false);
    m_list = c->listen(
        taskListProvider(TaskQuery(roomId(), m_filter)),
        [this](const AsyncValue<QList<ChatTask>> &value) {
            if (value.hasValue())
                m_tasks = *value.value();
            show<QList<ChatTask>>(value, [this](const QList<ChatTask> &list) {
                // One moment for the whole list, so its rows are judged alike; overdue marks are
                // worked out again only when a new value arrives.
                const QDateTime now = m_clock();
                QList<QVariantMap> rows;
                rows.reserve(list.size());
                for (const ChatTask &task : list)
                    rows << tasks::taskRow(task, now);
                return rows;
            });
            // A value still marked as loading may carry the old data, so refreshing ends only on a
            // finished one, be it data or an error.
            if (!value.isLoading())
                setRefreshing(false);
        },
        true);
}

void TaskListScreenState::refresh()
{
    ProviderContainer *c = container();
    if (!c || !errorText().isEmpty())
        return;
    // Set before invalidating, so an answer delivered within that call would still clear it.
    setRefreshing(true);
    c->invalidate(taskListProvider(TaskQuery(roomId(), m_filter)));
}

void TaskListScreenState::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    emit refreshingChanged();
}

void TaskListScreenState::toggle(qint64 taskId)
{
    // Looks in the last received list; an id that is not in it is ignored.
    for (const ChatTask &task : std::as_const(m_tasks)) {
        if (task.id() == taskId) {
            // Passed as a copy, since a reload can replace m_tasks while the service call runs.
            doToggle(task);
            return;
        }
    }
}

QCoro::Task<> TaskListScreenState::doToggle(ChatTask task)
{
    QPointer<TaskListScreenState> self(this);
    const QString status = tasks::toggledStatus(task);
    const qint64 id = task.id();
    // The call is made outside the co_await expression: GCC 12 destroys temporaries of a
    // co_await expression twice.
    QCoro::Task<bool> action = runAction(
        QStringLiteral("更新失敗: "),
        [id, status](MobileApiService &api, QString tenant) {
            return api.updateTask(std::move(tenant), id, status);
        },
        [this](ChatTask) {
            if (ProviderContainer *c = container())
                c->invalidate(taskListProvider(TaskQuery(roomId(), m_filter)));
        });
    const bool ok = co_await std::move(action);
    // The screen may be gone by the time the answer comes.
    if (self)
        emit toggled(id, ok);
}

} // namespace tamiro
