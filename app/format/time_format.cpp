/*
 * Formats times with a fixed US English locale, so the system's language does not alter the
 * stamps.
 */
#include "format/time_format.h"

#include <QLocale>

namespace tamiro::format {

QString formatStamp(const QDateTime &time, const QDateTime &now)
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    // Dates are read in the zone each argument carries, so both need the same zone for "today" to
    // hold.
    const QDate day = time.date();
    const QDate today = now.date();
    if (day == today)
        return locale.toString(time, QStringLiteral("HH:mm"));
    // Compares only the year, so a later day this year also takes this form.
    if (day.year() == today.year())
        return locale.toString(time, QStringLiteral("M/d HH:mm"));
    return locale.toString(time, QStringLiteral("yyyy/M/d HH:mm"));
}

QString formatStamp(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QString();
    return formatStamp(*time, QDateTime::currentDateTime());
}

QString formatMonthDayTime(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(time.toLocalTime(), QStringLiteral("M/d HH:mm"));
}

} // namespace tamiro::format
