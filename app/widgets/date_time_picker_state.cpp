/*
 * Keeps the picker's choice and the month on view inside a range computed from one moment.
 * resetAt() sets everything from that moment; later calls change one part each and emit its
 * signal. Months are compared and stepped as a single running number, so year ends need no special
 * case.
 */
#include "widgets/date_time_picker_state.h"

#include <QLocale>

#include <algorithm>

namespace tamiro {

namespace {

int monthIndex(int year, int month)
{
    // December 2026 is 2026 * 12 + 11 = 24323; showMonth() turns it back with / 12 and % 12 + 1.
    return year * 12 + (month - 1);
}

} // namespace

DateTimePickerState::DateTimePickerState(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    reset();
}

void DateTimePickerState::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    // A new clock starts the picker over, so a day or time already chosen is lost.
    reset();
}

void DateTimePickerState::reset()
{
    resetAt(m_clock());
}

void DateTimePickerState::resetAt(const QDateTime &now)
{
    // Converted first, since the day can differ by zone: 16:00 UTC on the 15th is already the 16th
    // in Japan.
    const QDateTime local = now.toLocalTime();
    // The range has to be set before showMonth() below, which clamps to it.
    m_range = dueDateRange(local);
    emit rangeChanged();
    m_date = local.date();
    emit dateChanged();
    m_hour = local.time().hour();
    m_minute = local.time().minute();
    emit timeChanged();
    showMonth(m_date.year(), m_date.month());
}

QString DateTimePickerState::monthTitle() const
{
    return QStringLiteral("%1年%2月").arg(m_year).arg(m_month);
}

QString DateTimePickerState::dateTitle() const
{
    // The locale is fixed so that the weekday comes out in Japanese whatever the system language.
    return QLocale(QLocale::Japanese, QLocale::Japan)
        .toString(m_date, QStringLiteral("yyyy/MM/dd (ddd)"));
}

bool DateTimePickerState::canShowPrevious() const
{
    return monthIndex(m_year, m_month) > monthIndex(m_range.first.year(), m_range.first.month());
}

bool DateTimePickerState::canShowNext() const
{
    return monthIndex(m_year, m_month) < monthIndex(m_range.last.year(), m_range.last.month());
}

void DateTimePickerState::setHour(int hour)
{
    // Clamped before the comparison, so 30 while the hour is 23 changes nothing and emits nothing.
    hour = std::clamp(hour, 0, 23);
    if (m_hour == hour)
        return;
    m_hour = hour;
    emit timeChanged();
}

void DateTimePickerState::setMinute(int minute)
{
    minute = std::clamp(minute, 0, 59);
    if (m_minute == minute)
        return;
    m_minute = minute;
    emit timeChanged();
}

bool DateTimePickerState::isSelectable(int year, int month, int day) const
{
    return m_range.contains(QDate(year, month, day));
}

void DateTimePickerState::select(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!m_range.contains(date) || date == m_date)
        return;
    // The month on view stays as it is, even when the day lies in another one.
    m_date = date;
    emit dateChanged();
}

void DateTimePickerState::showMonth(int year, int month)
{
    const int index =
        std::clamp(monthIndex(year, month), monthIndex(m_range.first.year(), m_range.first.month()),
                   monthIndex(m_range.last.year(), m_range.last.month()));
    m_year = index / 12;
    m_month = index % 12 + 1;
    // Emitted even if the month is the same: canShowPrevious and canShowNext depend on the range
    // too and are refreshed by this signal after a reset.
    emit monthChanged();
}

void DateTimePickerState::showPreviousMonth()
{
    // From January this passes month 0, which is fine: 2026 * 12 - 1 = 24311 comes back as
    // December 2025. At the first month of the range the clamp holds it in place.
    showMonth(m_year, m_month - 1);
}

void DateTimePickerState::showNextMonth()
{
    showMonth(m_year, m_month + 1);
}

QDateTime DateTimePickerState::chosen() const
{
    // Only hour and minute are passed on; the seconds of the opening moment were never stored.
    return localDateTime(m_date, m_hour, m_minute);
}

} // namespace tamiro
