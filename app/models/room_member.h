/*
 * Holds one room member as a value, read through typed getters in C++ and through constant
 * properties by the meta-object system. Each optional text has a second, private getter that gives
 * the properties a QVariant.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// A member of a room, with their role there ("owner", "admin" or "member").
class RoomMember {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant avatarUrl READ avatarUrlValue CONSTANT)
    Q_PROPERTY(QVariant email READ emailValue CONSTANT)
    Q_PROPERTY(QString role READ role CONSTANT)

public:
    RoomMember() = default;
    static RoomMember fromJson(const QJsonObject &json);

    qint64 id() const { return m_id; }
    QString name() const { return m_name; }
    std::optional<QString> avatarUrl() const { return m_avatarUrl; }
    std::optional<QString> email() const { return m_email; }
    QString role() const { return m_role; }

    // Compares all fields, so the same id with a changed name or role is unequal.
    friend bool operator==(const RoomMember &, const RoomMember &) = default;

private:
    QVariant avatarUrlValue() const;
    QVariant emailValue() const;

    qint64 m_id = 0;
    QString m_name;
    std::optional<QString> m_avatarUrl;
    std::optional<QString> m_email;
    // The same fallback as in fromJson, so keep the two in step.
    QString m_role = QStringLiteral("member");
};

} // namespace tamiro
