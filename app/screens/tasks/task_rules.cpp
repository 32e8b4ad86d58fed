/*
 * Derives what the task screens show from a task: its overdue state, the status a tick leads to,
 * the due texts and the row map for the list model.
 */
#include "screens/tasks/task_rules.h"

#include "format/time_format.h"

namespace tamiro::tasks {

bool isOverdue(const ChatTask &task, const QDateTime &now)
{
    const std::optional<QDateTime> due = task.dueAt();
    // Strictly earlier: a task due at 12:00:00 is not overdue at that moment but is a second
    // later, unless it is done.
    return due && !task.isDone() && *due < now;
}

QString toggledStatus(const ChatTask &task)
{
    return task.isDone() ? QStringLiteral("open") : QStringLiteral("done");
}

QString dueStamp(const QDateTime &due)
{
    return format::formatMonthDayTime(due);
}

QString dueChoiceText(const std::optional<QDateTime> &due)
{
    if (!due || !due->isValid())
        return QStringLiteral("期限なし");
    return due->toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

// The names have to match the keys taskRow() fills in, so a new role needs a change in both.
QByteArrayList taskRowRoles()
{
    return {"taskId",       "title",          "done",    "hasAssignee",
            "assigneeName", "assigneeAvatar", "dueText", "overdue"};
}

QVariantMap taskRow(const ChatTask &task, const QDateTime &now)
{
    const std::optional<TaskUser> assignee = task.assignee();
    const std::optional<QDateTime> due = task.dueAt();
    // A missing assignee gives empty strings, so hasAssignee is what tells it from an assignee
    // without a name.
    return {
        {QStringLiteral("taskId"), task.id()},
        {QStringLiteral("title"), task.title()},
        {QStringLiteral("done"), task.isDone()},
        {QStringLiteral("hasAssignee"), assignee.has_value()},
        {QStringLiteral("assigneeName"), assignee ? assignee->name() : QString()},
        {QStringLiteral("assigneeAvatar"),
         assignee ? assignee->avatarUrl().value_or(QString()) : QString()},
        {QStringLiteral("dueText"), due ? dueStamp(*due) : QString()},
        {QStringLiteral("overdue"), isOverdue(task, now)},
    };
}

} // namespace tamiro::tasks
