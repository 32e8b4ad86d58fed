#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace tamiro {

// What a toast carries back when the user activates it: "room_id" and "message_id" in decimal
// (or empty).
using NotificationPayload = QMap<QString, QString>;
using NotificationTapHandler = std::function<void(const NotificationPayload &)>;

// One toast as the platform shows it.
struct ToastRequest {
    QString title;
    QString body;
    // Unique per toast of a run, so that no toast replaces an earlier one.
    QString tag;
    NotificationPayload payload;
};

// The payload as it comes back from a platform: members whose value is null are left out,
// the others converted to text.
inline NotificationPayload payloadFromVariantMap(const QVariantMap &map)
{
    NotificationPayload payload;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.value().isValid() || it.value().isNull())
            continue;
        payload.insert(it.key(), it.value().toString());
    }
    return payload;
}

} // namespace tamiro
