/*
 * Shortens an elapsed time by dividing down from minutes to hours to days until one fits its
 * limit.
 */
#include "format/short_relative_time.h"

namespace tamiro::format {

QString formatShortRelative(const QDateTime &time, const QDateTime &now)
{
    // Each later unit divides the truncated one before: 167 hours give 6 days, 168 give 7 and so
    // the date.
    const qint64 minutes = time.secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("今");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("分");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral("時間");
    const qint64 days = hours / 24;
    if (days < 7)
        return QString::number(days) + QStringLiteral("日");
    const QDate date = time.toLocalTime().date();
    return QString::number(date.month()) + QLatin1Char('/') + QString::number(date.day());
}

QString formatShortRelative(const std::optional<QDateTime> &time)
{
    // Checked here because secsTo yields 0 for an invalid time, which would read as "今".
    if (!time || !time->isValid())
        return {};
    return formatShortRelative(*time, QDateTime::currentDateTime());
}

} // namespace tamiro::format
