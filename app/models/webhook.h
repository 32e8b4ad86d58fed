#pragma once

#include "models/parse.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// An incoming webhook of a room: outside tools post JSON to `url`, which then shows in the
// room as a bot message. Only the id is required (a number, or a text holding one); `name`,
// `url` and `createdBy` are shown as text (a number or a boolean written out, anything else
// empty); the times are none unless they are date-time texts, and a null `lastUsedAt` means
// the webhook has never been used.
class Webhook {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QVariant chatRoomId READ chatRoomIdValue CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QString createdBy READ createdBy CONSTANT)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT)
    Q_PROPERTY(QVariant lastUsedAt READ lastUsedAtValue CONSTANT)

public:
    Webhook() = default;
    static Webhook fromJson(const QJsonObject &json);

    qint64 id() const { return m_id; }
    std::optional<qint64> chatRoomId() const { return m_chatRoomId; }
    QString name() const { return m_name; }
    // The address to post to; it carries the webhook's secret token.
    QString url() const { return m_url; }
    // Who made it, as the service names them.
    QString createdBy() const { return m_createdBy; }
    std::optional<QDateTime> createdAt() const { return inLocalTime(m_createdAt); }
    std::optional<QDateTime> lastUsedAt() const { return inLocalTime(m_lastUsedAt); }

    friend bool operator==(const Webhook &, const Webhook &) = default;

private:
    QVariant chatRoomIdValue() const;
    QVariant createdAtValue() const;
    QVariant lastUsedAtValue() const;

    qint64 m_id = 0;
    std::optional<qint64> m_chatRoomId;
    QString m_name;
    QString m_url;
    QString m_createdBy;
    std::optional<QDateTime> m_createdAt;
    std::optional<QDateTime> m_lastUsedAt;
};

} // namespace tamiro
