#pragma once

#include "models/chat_message.h"

#include <QJsonObject>
#include <QList>
#include <QVariant>

namespace tamiro {

// One page of a room's timeline, in the order the service sent it.
class MessagePage {
    Q_GADGET
    Q_PROPERTY(QVariantList messages READ messagesValue CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore CONSTANT)

public:
    MessagePage() = default;
    static MessagePage fromJson(const QJsonObject &json);

    QList<ChatMessage> messages() const { return m_messages; }
    // Older messages remain to be fetched.
    bool hasMore() const { return m_hasMore; }

    friend bool operator==(const MessagePage &, const MessagePage &) = default;

private:
    QVariantList messagesValue() const;

    QList<ChatMessage> m_messages;
    bool m_hasMore = false;
};

} // namespace tamiro
