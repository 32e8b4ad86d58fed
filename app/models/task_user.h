/*
 * Holds a task's user as a small value of name and optional avatar, filled by fromJson and exposed
 * as constant properties.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// The assignee (or creator) of a task.
class TaskUser {
    Q_GADGET
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant avatarUrl READ avatarUrlValue CONSTANT)

public:
    TaskUser() = default;
    static TaskUser fromJson(const QJsonObject &json);

    QString name() const { return m_name; }
    std::optional<QString> avatarUrl() const { return m_avatarUrl; }

    // No id is held, so two people with equal name and avatar compare equal.
    friend bool operator==(const TaskUser &, const TaskUser &) = default;

private:
    QVariant avatarUrlValue() const;

    QString m_name;
    std::optional<QString> m_avatarUrl;
};

} // namespace tamiro
