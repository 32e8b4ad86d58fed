#pragma once

// What a task row shows, and the rules behind it: pure functions over the task record.

#include "models/chat_task.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tamiro::tasks {

// A task is overdue when it has a due time, is not done, and the due time is before `now`.
bool isOverdue(const ChatTask &task, const QDateTime &now);
// The status a tick sets: "open" for a done task, "done" otherwise.
QString toggledStatus(const ChatTask &task);
// A due time on a row: "M/d HH:mm" (month and day unpadded, 24-hour clock), local time.
QString dueStamp(const QDateTime &due);
// The due row of the create dialog: "期限なし", or "yyyy/MM/dd HH:mm".
QString dueChoiceText(const std::optional<QDateTime> &due);

// One row of the task list, keyed as taskRowRoles() lists.
QVariantMap taskRow(const ChatTask &task, const QDateTime &now);
QByteArrayList taskRowRoles();

} // namespace tamiro::tasks
