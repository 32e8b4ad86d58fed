/*
 * Works out in local time which days a due date may fall on, and joins a picked day and time into
 * one moment.
 */
#include "widgets/due_date_range.h"

#include <QTimeZone>

namespace tamiro {

DateRange dueDateRange(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    return {local.addDays(-1).date(), local.addSecs(157'680'000).date()};
}

QDateTime localDateTime(QDate date, int hour, int minute)
{
    const QTime time(hour, minute);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::LocalTime);
}

} // namespace tamiro
