#pragma once

// Time stamps as the lists and the conversation show them.

#include <QDateTime>
#include <QString>

#include <optional>

namespace tamiro::format {

// "HH:mm" today, "M/d HH:mm" earlier this year, "yyyy/M/d HH:mm" before (en_US).
QString formatStamp(const QDateTime &time, const QDateTime &now);
// The same against the current time; "" without a (valid) time.
QString formatStamp(const std::optional<QDateTime> &time);
// "M/d HH:mm" whatever the day (month and day unpadded, 24-hour clock), in local time; "" for
// an invalid time. Task due times and pin times.
QString formatMonthDayTime(const QDateTime &time);

} // namespace tamiro::format
