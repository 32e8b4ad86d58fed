#pragma once

#include "widgets/due_date_range.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tamiro {

// What the date and time picker shows and allows: the days that can be chosen (the due-date
// range around the moment the picker opened), the chosen day (today at first), the month on
// view, and the chosen hour and minute (the current time of day at first).
class DateTimePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate firstDate READ firstDate NOTIFY rangeChanged)
    Q_PROPERTY(QDate lastDate READ lastDate NOTIFY rangeChanged)
    Q_PROPERTY(QDate date READ date NOTIFY dateChanged)
    Q_PROPERTY(int year READ year NOTIFY monthChanged)
    Q_PROPERTY(int month READ month NOTIFY monthChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    Q_PROPERTY(QString dateTitle READ dateTitle NOTIFY dateChanged)
    Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY monthChanged)
    Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY monthChanged)
    Q_PROPERTY(int hour READ hour WRITE setHour NOTIFY timeChanged)
    Q_PROPERTY(int minute READ minute WRITE setMinute NOTIFY timeChanged)

public:
    explicit DateTimePickerState(QObject *parent = nullptr);

    QDate firstDate() const { return m_range.first; }
    QDate lastDate() const { return m_range.last; }
    QDate date() const { return m_date; }
    int year() const { return m_year; }
    // 1 to 12.
    int month() const { return m_month; }
    // "2026年12月"
    QString monthTitle() const;
    // "2026/12/16 (水)"
    QString dateTitle() const;
    bool canShowPrevious() const;
    bool canShowNext() const;
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    void setHour(int hour);
    void setMinute(int minute);

    // Starts over from the clock's now: the range, today, the current time of day.
    Q_INVOKABLE void reset();
    void resetAt(const QDateTime &now);
    // `month` 1 to 12.
    Q_INVOKABLE bool isSelectable(int year, int month, int day) const;
    Q_INVOKABLE bool isChosen(int year, int month, int day) const
    {
        return m_date == QDate(year, month, day);
    }
    // Chooses a day within the range; other days are ignored.
    Q_INVOKABLE void select(int year, int month, int day);
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    // The chosen day at the chosen time, local.
    Q_INVOKABLE QDateTime chosen() const;

    void setClock(std::function<QDateTime()> clock);

signals:
    void rangeChanged();
    void dateChanged();
    void monthChanged();
    void timeChanged();

private:
    void showMonth(int year, int month);

    std::function<QDateTime()> m_clock;
    DateRange m_range;
    QDate m_date;
    int m_year = 0;
    int m_month = 0;
    int m_hour = 0;
    int m_minute = 0;
};

} // namespace tamiro
