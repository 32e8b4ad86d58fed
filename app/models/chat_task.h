/*
 * Declares a value type that fromJson() fills and that has no setters, so its QML properties can
 * be CONSTANT. Optional members have two getters, one typed for C++ and a private one giving a
 * QVariant.
 */
#pragma once

#include "models/task_user.h"

#include "models/parse.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// A task of a room. `status` is "open" (the default) or "done".
class ChatTask {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant assignee READ assigneeValue CONSTANT)
    Q_PROPERTY(QVariant dueAt READ dueAtValue CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(bool isDone READ isDone CONSTANT)

public:
    ChatTask() = default;
    static ChatTask fromJson(const QJsonObject &json);

    qint64 id() const { return m_id; }
    QString title() const { return m_title; }
    std::optional<TaskUser> assignee() const { return m_assignee; }
    std::optional<QDateTime> dueAt() const { return inLocalTime(m_dueAt); }
    QString status() const { return m_status; }

    // An unknown status is kept as sent and counts as not done; the comparison is case-sensitive.
    bool isDone() const { return m_status == u"done"; }

    friend bool operator==(const ChatTask &, const ChatTask &) = default;

private:
    QVariant assigneeValue() const;
    QVariant dueAtValue() const;

    qint64 m_id = 0;
    QString m_title;
    std::optional<TaskUser> m_assignee;
    std::optional<QDateTime> m_dueAt;
    // The same default fromJson() uses for a missing or null status.
    QString m_status = QStringLiteral("open");
};

} // namespace tamiro
