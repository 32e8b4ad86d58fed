#pragma once

#include "models/room.h"
#include "platform/notifications/notification_payload.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace tamiro::shell {

// A toast to show for a new message, and whether the taskbar button flashes after it.
struct PlannedToast {
    QString title;
    QString body;
    NotificationPayload payload;
    bool flash = false;

    friend bool operator==(const PlannedToast &, const PlannedToast &) = default;
};

// Whether a new message ("message.sent") makes a toast, with its title, text and payload.
class ToastDecision {
public:
    struct Inputs {
        std::optional<qint64> ownUserId;
        QList<Room> rooms; // the rooms list, then the DM list, as they are now
        QList<Room> dms;
        std::optional<qint64> openRoomId; // the room the current location shows
        bool windowFocused = true;
    };

    // The event's data map holds the message under "message". None: no toast.
    static std::optional<PlannedToast> decide(const QJsonObject &eventData, const Inputs &inputs);

    // The messages of one room that came in while the connection was lost (event data maps,
    // oldest first) make at most one toast: each goes through decide() as a live one would;
    // when several would toast, the newest of them speaks for all with the count before its
    // text, and the taskbar flashes when any of them would.
    static std::optional<PlannedToast> summarize(const QList<QJsonObject> &eventData,
                                                 const Inputs &inputs);

    // The own message check alone, which needs nothing but the sign-in state; lets the caller
    // skip the focus question for its own messages.
    static bool isOwnMessage(const QJsonObject &eventData, std::optional<qint64> ownUserId);

    static QString attachmentOnlyText() { return QStringLiteral("(添付ファイル / 投票など)"); }
    static QString unknownRoomLabel() { return QStringLiteral("グループ"); }
    // Before the newest text of a summary toast.
    static QString summaryCountText(int count) { return QStringLiteral("新着 %1 件: ").arg(count); }
};

} // namespace tamiro::shell
