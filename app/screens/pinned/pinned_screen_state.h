#pragma once

#include "screens/side_list_state.h"

#include "models/chat_message.h"
#include "models/room_member.h"
#include "providers/provider_container.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tamiro {

// The pinned messages of one room ("/rooms/<id>/pinned"), in the service's order. Opening one
// hands its id to the conversation (which brings it into view) and goes back to the room.
// While open it follows the room's channel: a pin, unpin, edit or delete there loads the list
// again, so it never offers a message that is gone.
class PinnedScreenState : public tamiro::SideListState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PinnedScreenState(QObject *parent = nullptr);
    PinnedScreenState(ProviderContainer *container, qint64 roomId, QObject *parent = nullptr);
    ~PinnedScreenState() override;

    // Rows: messageId, authorName, avatarUrl, bodyText (mentions shown as names), pinnedText
    // ("M/d HH:mm" or "").
    static QVariantMap pinnedRow(const ChatMessage &message, const QHash<qint64, QString> &names,
                                 std::optional<qint64> ownId);

    Q_INVOKABLE void open(qint64 messageId);

protected:
    void onStart() override;
    void onRoomEvent(const RealtimeEvent &event) override;

private:
    void showRows();

    AsyncValue<QList<ChatMessage>> m_value;
    std::optional<QList<RoomMember>> m_members;
    Subscription m_list;
    Subscription m_detail;
};

} // namespace tamiro
