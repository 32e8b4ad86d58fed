/*
 * Holds one tenant as a value that fromJson fills and that code reads through typed getters or
 * constant properties. There are no setters, so a new unread count arrives as a new object.
 */
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// A tenant the user belongs to. `code` enters every tenant-scoped API path.
class Tenant {
    Q_GADGET
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString role READ role CONSTANT)
    Q_PROPERTY(QVariant logoUrl READ logoUrlValue CONSTANT)
    Q_PROPERTY(qint64 unreadCount READ unreadCount CONSTANT)

public:
    Tenant() = default;
    static Tenant fromJson(const QJsonObject &json);

    QString code() const { return m_code; }
    QString name() const { return m_name; }
    // "owner", "admin" or "member".
    QString role() const { return m_role; }
    std::optional<QString> logoUrl() const { return m_logoUrl; }
    qint64 unreadCount() const { return m_unreadCount; }

    // The unread count takes part, so a tenant differs from its earlier copy once the count
    // changes.
    friend bool operator==(const Tenant &, const Tenant &) = default;

private:
    QVariant logoUrlValue() const;

    QString m_code;
    QString m_name;
    // Matches the fallback in fromJson.
    QString m_role = QStringLiteral("member");
    std::optional<QString> m_logoUrl;
    qint64 m_unreadCount = 0;
};

} // namespace tamiro
