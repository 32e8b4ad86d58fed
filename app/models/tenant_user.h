#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// A person of the tenant directory as the user search answers it (start-DM picker, group
// creation, adding members). Reading never fails: the pickers show whatever arrives, so an
// id that is missing or does not read as an integer is 0 (nothing can be done with that row),
// and a missing name or e-mail address is empty text.
class TenantUser {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QVariant avatarUrl READ avatarUrlValue CONSTANT)

public:
    TenantUser() = default;
    static TenantUser fromJson(const QJsonObject &json);

    // 0 when the answer carried no readable id.
    qint64 id() const { return m_id; }
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    std::optional<QString> avatarUrl() const { return m_avatarUrl; }

    friend bool operator==(const TenantUser &, const TenantUser &) = default;

private:
    QVariant avatarUrlValue() const;

    qint64 m_id = 0;
    QString m_name;
    QString m_email;
    std::optional<QString> m_avatarUrl;
};

} // namespace tamiro
