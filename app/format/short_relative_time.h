#pragma once

// The short "how long ago" of the narrow room and DM lists.

#include <QDateTime>
#include <QString>

#include <optional>

namespace tamiro::format {

// "今" under a minute (a time in the future counts as now), then "<m>分" under an hour,
// "<h>時間" under a day, "<d>日" under a week, and the month and day ("M/d") after that.
QString formatShortRelative(const QDateTime &time, const QDateTime &now);
// The same against the current time; "" without a (valid) time.
QString formatShortRelative(const std::optional<QDateTime> &time);

} // namespace tamiro::format
