#pragma once

#include "platform/notifications/notification_payload.h"

#include <QString>
#include <QVariantMap>

namespace tamiro {

// A toast's payload travels in the toast's launch arguments (one text) and comes back with its
// activation: a URL query ("key=value&..."), keys and values percent-encoded as UTF-8.
QString encodeToastLaunchArguments(const NotificationPayload &payload);
QVariantMap decodeToastLaunchArguments(const QString &arguments);

} // namespace tamiro
