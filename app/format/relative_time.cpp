/*
 * Normalises a variant to an optional time, then picks the largest unit that fits the elapsed
 * seconds.
 */
#include "format/relative_time.h"

#include "models/parse.h"

#include <QJsonValue>

#include <optional>

namespace tamiro::format {

namespace {

std::optional<QDateTime> readTime(const QVariant &value)
{
    // Dispatches on the exact stored type, so a number is not converted to a time but ends as
    // "未使用".
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? std::optional<QDateTime>(time.toLocalTime()) : std::nullopt;
    }
    if (value.metaType().id() == QMetaType::QString)
        return parseDateTime(QJsonValue(value.toString()));
    return std::nullopt;
}

} // namespace

QString formatRelative(const QVariant &value, const QDateTime &now)
{
    const std::optional<QDateTime> time = readTime(value);
    if (!time)
        return QStringLiteral("未使用");
    // Negative for a future time, which therefore meets the first test below.
    const qint64 seconds = time->secsTo(now);
    if (seconds < 60)
        return QStringLiteral("たった今");
    // Integer division drops the remainder: 3599 seconds give 59 minutes, 3600 move on to one
    // hour.
    if (seconds < 60 * 60)
        return QString::number(seconds / 60) + QStringLiteral(" 分前");
    if (seconds < 24 * 60 * 60)
        return QString::number(seconds / 3600) + QStringLiteral(" 時間前");
    // Days are spans of 86400 seconds, not calendar days.
    if (seconds < 30 * 24 * 60 * 60)
        return QString::number(seconds / 86400) + QStringLiteral(" 日前");
    const QDate day = time->toLocalTime().date();
    return QStringLiteral("%1/%2/%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

} // namespace tamiro::format
