#pragma once

#include "models/chat_message.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QVariant>

#include <optional>

namespace tamiro {

// One page of a room's timeline, in the order the service sent it.
class MessagePage {
    Q_GADGET
    Q_PROPERTY(QVariantList messages READ messagesValue CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore CONSTANT)

public:
    MessagePage() = default;
    static MessagePage fromJson(const QJsonObject &json);
    // Reads the record from a source of models/record_source.h (a decoded value or the value
    // a JsonReader is at); the one reader behind fromJson and the readers of the records that
    // hold this one.
    template <class Value> static MessagePage read(Value &value);
    // The page read straight from the JSON text of an answer, as fromJson reads its decoded
    // map: the same records and the same JsonReadError for a wrong field. Text that the strict
    // JsonReader refuses goes through QJsonDocument instead, so exactly what decoded before
    // still loads. None when the text does not decode to a map.
    static std::optional<MessagePage> fromJsonBytes(QByteArrayView bytes);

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
