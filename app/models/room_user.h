#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// The other person of a direct message, or one of the other members of a group DM.
class RoomUser {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant avatarUrl READ avatarUrlValue CONSTANT)

public:
    RoomUser() = default;
    static RoomUser fromJson(const QJsonObject &json);

    qint64 id() const { return m_id; }
    QString name() const { return m_name; }
    std::optional<QString> avatarUrl() const { return m_avatarUrl; }

    friend bool operator==(const RoomUser &, const RoomUser &) = default;

private:
    QVariant avatarUrlValue() const;

    qint64 m_id = 0;
    QString m_name;
    std::optional<QString> m_avatarUrl;
};

} // namespace tamiro
