#pragma once

#include "services/realtime/chat_event.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>

namespace tamiro {

// The "data" of a realtime frame: the JSON text of a map as it arrived, decoded the first time
// it is read. Copies share the text and whatever was decoded from it, so the listeners of one
// event decode it once between them. Events live on the UI thread; the shared state is not
// meant to be read from two threads at once.
class RealtimeEventData {
public:
    // No data: an empty map.
    RealtimeEventData() = default;
    // Data already decoded.
    explicit RealtimeEventData(QJsonObject map);
    // The JSON text of what should be a map; not checked until it is read.
    static RealtimeEventData fromJsonText(QByteArray text);

    // The decoded map; empty when there is none or the text is not a JSON map.
    QJsonObject map() const;
    bool isEmpty() const { return map().isEmpty(); }
    // The JSON text this data was made from; empty when it was made from a decoded map.
    QByteArrayView jsonText() const;

    friend bool operator==(const RealtimeEventData &a, const RealtimeEventData &b)
    {
        return a.map() == b.map();
    }

private:
    friend std::optional<ChatEvent> decodeChatEvent(const RealtimeEvent &event);

    struct Shared {
        QByteArray text;
        std::optional<QJsonObject> map;
        // What decodeChatEvent made of it, and for which kind of event.
        ChatEventKind chatKind = ChatEventKind::Other;
        std::optional<std::optional<ChatEvent>> chatEvent;
    };
    std::shared_ptr<Shared> m_shared;
};

// One application event from the realtime server, as published on RealtimeService's event
// stream. `kind()` and decodeChatEvent (chat_event.h) read it for the listeners, so that both
// the dotted form ("message.sent") and the class-name form ("App\Events\Chat\MessageSent")
// are recognised in one place.
struct RealtimeEvent {
    Q_GADGET
    Q_PROPERTY(QString channel MEMBER channel)
    Q_PROPERTY(QString event MEMBER event)
    Q_PROPERTY(QJsonObject data READ dataMap)

public:
    QString channel;        // never empty
    QString event;          // as sent by the server
    RealtimeEventData data; // "data"; an empty map when absent or unreadable

    // Which application event this is, decided by the name's ending (either form).
    ChatEventKind kind() const { return chatEventKind(event); }
    QJsonObject dataMap() const { return data.map(); }

    friend bool operator==(const RealtimeEvent &, const RealtimeEvent &) = default;
};

} // namespace tamiro

Q_DECLARE_METATYPE(tamiro::RealtimeEvent)
