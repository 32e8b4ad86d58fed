/*
 * Turns one decoded JSON object into a task through the strict helpers of json_fields.h, so a
 * wrong type in a checked field ends in JsonReadError instead of a half-filled task. The private
 * getters wrap optional fields for QML.
 */
#include "models/chat_task.h"

#include "models/json_fields.h"

namespace tamiro {

namespace {
constexpr const char *kRecord = "ChatTask";
}

ChatTask ChatTask::fromJson(const QJsonObject &json)
{
    using namespace fields;
    ChatTask task;
    task.m_id = requireInt(json, kRecord, "id");
    task.m_title = textOr(json, kRecord, "title", QString());
    if (const std::optional<QJsonObject> assignee = optMap(json, kRecord, "assignee"))
        task.m_assignee = TaskUser::fromJson(*assignee);
    task.m_dueAt = parseDateTimeAsWritten(at(json, "due_at"));
    task.m_status = textOr(json, kRecord, "status", QStringLiteral("open"));
    // Not kept, but of a fixed form: a malformed body or creator fails the task.
    optText(json, kRecord, "body");
    if (const std::optional<QJsonObject> creator = optMap(json, kRecord, "creator"))
        TaskUser::fromJson(*creator);
    return task;
}

QVariant ChatTask::assigneeValue() const
{
    return fields::variantOf(m_assignee);
}

QVariant ChatTask::dueAtValue() const
{
    // Goes through dueAt() rather than the member, so QML gets the same local time as C++ callers.
    return fields::variantOf(dueAt());
}

} // namespace tamiro
