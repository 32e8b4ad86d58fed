#pragma once

// How long ago something was last used, as the webhook list shows it.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace tamiro::format {

// "未使用" for a null value or a text that is not a date-time; otherwise the time since
// `value` in whole units: "たった今" under a minute (a time in the future counts as now),
// "<n> 分前", "<n> 時間前", "<n> 日前" under 30 days, and after that the local date as
// "yyyy/MM/dd" with the year unpadded. `value` is a QDateTime or an ISO 8601 text.
QString formatRelative(const QVariant &value, const QDateTime &now = QDateTime::currentDateTime());

} // namespace tamiro::format
