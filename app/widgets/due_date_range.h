#pragma once

// The days a due date may be picked from, and the local time made of a picked day and time.

#include <QDate>
#include <QDateTime>

namespace tamiro {

struct DateRange {
    QDate first;
    QDate last;

    bool contains(QDate date) const { return date.isValid() && date >= first && date <= last; }
};

// From the day of `now` minus one day to the day of `now` plus 157,680,000 seconds (1,825
// days): a due time may be set a little in the past (a task noted late) but not years back.
DateRange dueDateRange(const QDateTime &now);

// The local date-time of `date` at `hour`:`minute` (invalid for an invalid day or time).
QDateTime localDateTime(QDate date, int hour, int minute);

} // namespace tamiro
