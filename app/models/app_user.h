#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// The signed-in account.
class AppUser {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QVariant avatarUrl READ avatarUrlValue CONSTANT)
    Q_PROPERTY(QVariant dndUntil READ dndUntilValue CONSTANT)
    Q_PROPERTY(bool inDnd READ isInDnd)

public:
    AppUser() = default;
    static AppUser fromJson(const QJsonObject &json);

    qint64 id() const { return m_id; }
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    std::optional<QString> avatarUrl() const { return m_avatarUrl; }
    // As written by the service: UTC (or its offset) with a zone designator, else local time.
    std::optional<QDateTime> dndUntil() const { return m_dndUntil; }

    // Do-not-disturb is on while its end lies in the future.
    bool isInDnd() const;
    bool isInDnd(const QDateTime &now) const;

    friend bool operator==(const AppUser &, const AppUser &) = default;

private:
    QVariant avatarUrlValue() const;
    QVariant dndUntilValue() const;

    qint64 m_id = 0;
    QString m_name;
    QString m_email;
    std::optional<QString> m_avatarUrl;
    std::optional<QDateTime> m_dndUntil;
};

} // namespace tamiro
