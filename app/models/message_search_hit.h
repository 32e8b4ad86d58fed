#pragma once

#include "models/parse.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// One message found by the tenant-wide search, with the author and room it is shown with.
// Reading never fails: a hit is shown as far as its fields can be read. Ids are read with
// parseInt; `body`, the author's name and avatar and the room's name are texts (any other
// value reads as absent); `createdAt` is none unless it is a date-time text.
class MessageSearchHit {
    Q_GADGET
    Q_PROPERTY(QVariant id READ idValue CONSTANT)
    Q_PROPERTY(QVariant chatRoomId READ chatRoomIdValue CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT)
    Q_PROPERTY(QString userName READ userName CONSTANT)
    Q_PROPERTY(QVariant userAvatarUrl READ userAvatarUrlValue CONSTANT)
    Q_PROPERTY(QVariant roomName READ roomNameValue CONSTANT)

public:
    MessageSearchHit() = default;
    static MessageSearchHit fromJson(const QJsonObject &json);

    std::optional<qint64> id() const { return m_id; }
    // None when the hit cannot be opened.
    std::optional<qint64> chatRoomId() const { return m_chatRoomId; }
    // Empty when the message has no text.
    QString body() const { return m_body; }
    std::optional<QDateTime> createdAt() const { return inLocalTime(m_createdAt); }
    // Empty when the author or the name is missing.
    QString userName() const { return m_userName; }
    std::optional<QString> userAvatarUrl() const { return m_userAvatarUrl; }
    // None when the room or its name is missing (direct messages have none).
    std::optional<QString> roomName() const { return m_roomName; }

    friend bool operator==(const MessageSearchHit &, const MessageSearchHit &) = default;

private:
    QVariant idValue() const;
    QVariant chatRoomIdValue() const;
    QVariant createdAtValue() const;
    QVariant userAvatarUrlValue() const;
    QVariant roomNameValue() const;

    std::optional<qint64> m_id;
    std::optional<qint64> m_chatRoomId;
    QString m_body;
    std::optional<QDateTime> m_createdAt;
    QString m_userName;
    std::optional<QString> m_userAvatarUrl;
    std::optional<QString> m_roomName;
};

} // namespace tamiro
