#pragma once

#include "services/realtime/chat_event.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace tamiro {

// One application event from the realtime server, as published on RealtimeService's event
// stream. `kind()` and decodeChatEvent (chat_event.h) read it for the listeners, so that both
// the dotted form ("message.sent") and the class-name form ("App\Events\Chat\MessageSent")
// are recognised in one place.
struct RealtimeEvent {
    Q_GADGET
    Q_PROPERTY(QString channel MEMBER channel)
    Q_PROPERTY(QString event MEMBER event)
    Q_PROPERTY(QJsonObject data MEMBER data)

public:
    QString channel;  // never empty
    QString event;    // as sent by the server
    QJsonObject data; // decoded "data"; empty when absent or unreadable

    // Which application event this is, decided by the name's ending (either form).
    ChatEventKind kind() const { return chatEventKind(event); }

    friend bool operator==(const RealtimeEvent &, const RealtimeEvent &) = default;
};

} // namespace tamiro

Q_DECLARE_METATYPE(tamiro::RealtimeEvent)
