/*
 * Collects a due time and creates a task in the room through the service. submit() trims and
 * checks the inputs, then doSubmit() runs the call with copies of what it needs, so later edits do
 * not alter it. On success the list for the room and filter is invalidated and created() goes out;
 * while the dialog lives, busy is cleared before submitted() reports either outcome.
 */
#include "screens/tasks/task_create_dialog_state.h"

#include "screens/tasks/task_rules.h"

#include "models/task_query.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "services/mobile_api_service.h"

namespace tamiro {

TaskCreateDialogState::TaskCreateDialogState(QObject *parent)
    : ScreenState(nullptr, parent)
{
}

TaskCreateDialogState::TaskCreateDialogState(ProviderContainer *container, qint64 roomId,
                                             QString filter, QObject *parent)
    : TaskCreateDialogState(parent)
{
    setContainerObject(container);
    setRoomId(roomId);
    setFilter(filter);
    start();
}

TaskCreateDialogState::~TaskCreateDialogState() = default;

void TaskCreateDialogState::setRoomId(qint64 roomId)
{
    if (m_roomId == roomId)
        return;
    m_roomId = roomId;
    emit roomIdChanged();
}

void TaskCreateDialogState::setFilter(const QString &filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    emit filterChanged();
}

QString TaskCreateDialogState::dueText() const
{
    return tasks::dueChoiceText(m_due);
}

void TaskCreateDialogState::setDue(const QDateTime &due)
{
    // Equality is by moment, so the same time given in another zone is no change.
    if (!due.isValid() || m_due == due)
        return;
    m_due = due.toLocalTime();
    emit dueChanged();
}

void TaskCreateDialogState::clearDue()
{
    if (!m_due)
        return;
    m_due.reset();
    emit dueChanged();
}

void TaskCreateDialogState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void TaskCreateDialogState::submit(const QString &title, const QString &body)
{
    const QString trimmedTitle = title.trimmed();
    // While busy, a second press must not create the task twice.
    if (m_busy || trimmedTitle.isEmpty() || !tenant())
        return;
    const QString trimmedBody = body.trimmed();
    // Stays unset for a blank body, which keeps "no body" apart from an empty text.
    std::optional<QString> sentBody;
    if (!trimmedBody.isEmpty())
        sentBody = trimmedBody;
    doSubmit(trimmedTitle, sentBody, m_due);
}

QCoro::Task<> TaskCreateDialogState::doSubmit(QString title, std::optional<QString> body,
                                              std::optional<QDateTime> due)
{
    QPointer<TaskCreateDialogState> self(this);
    setBusy(true);
    // Copied now because the setters still work while the call runs; the list invalidated must be
    // the one for the room the task went to.
    const qint64 roomId = m_roomId;
    const QString filter = m_filter;
    // The call is made outside the co_await expression: GCC 12 destroys temporaries of a
    // co_await expression twice.
    QCoro::Task<bool> action = runAction(
        QStringLiteral("作成失敗: "),
        [roomId, title, body, due](MobileApiService &api, QString tenant) {
            return api.createTask(std::move(tenant), roomId, title, body, due);
        },
        [this, roomId, filter](ChatTask) {
            if (ProviderContainer *c = container())
                c->invalidate(taskListProvider(TaskQuery(roomId, filter)));
            emit created();
        });
    const bool ok = co_await std::move(action);
    // The dialog can go away during the call or in answer to created(), so self is tested before
    // members are used again.
    if (!self)
        co_return;
    setBusy(false);
    emit submitted(ok);
}

} // namespace tamiro
