// The date and time picker: which days can be picked (from yesterday to 1,825 days ahead), the
// month on view staying within them, and the local time made of the choice.

#include "test_main.h"

#include "widgets/date_time_picker_state.h"
#include "widgets/due_date_range.h"

#include <QSignalSpy>

using namespace tamiro;

// Each test function builds its own DateTimePickerState and hands it a fixed time through resetAt,
// so the results don't hang on the day the tests run.
class TestDateTimePicker : public QObject {
    Q_OBJECT

private slots:
    void range_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // The range is counted in days, not years: 1,825 is 5 × 365, and 29 February 2028 lies in
        // between, so the last day is 15 December 2031 and not the 16th.
        QTest::newRow("mid-December") << QDateTime(QDate(2026, 12, 16), QTime(10, 0))
                                      << QDate(2026, 12, 15) << QDate(2031, 12, 15);
        // Yesterday falls in the previous year, and at exactly 00:00 the new day already counts as
        // today.
        QTest::newRow("new year's midnight") << QDateTime(QDate(2027, 1, 1), QTime(0, 0))
                                             << QDate(2026, 12, 31) << QDate(2031, 12, 31);
        // Two leap days fall in this span, 29 February 2028 itself and 29 February 2032, so the
        // end is 27 February 2033.
        QTest::newRow("leap day") << QDateTime(QDate(2028, 2, 29), QTime(12, 0))
                                  << QDate(2028, 2, 28) << QDate(2033, 2, 27);
    }
    void range()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const DateRange range = dueDateRange(now);
        QCOMPARE(range.first, first);
        QCOMPARE(range.last, last);
    }

    void selectable_data()
    {
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("two days ago") << -2 << false;
        QTest::newRow("yesterday") << -1 << true;
        QTest::newRow("today") << 0 << true;
        // Both ends of the range can be picked; with today at 2026-12-16 this is 2031-12-15, and
        // the next row is the first day past it.
        QTest::newRow("1,825 days ahead") << 1825 << true;
        QTest::newRow("1,826 days ahead") << 1826 << false;
    }
    void selectable()
    {
        QFETCH(int, daysFromToday);
        QFETCH(bool, selectable);
        DateTimePickerState state;
        const QDateTime now(QDate(2026, 12, 16), QTime(10, 30));
        state.resetAt(now);
        const QDate day = now.date().addDays(daysFromToday);
        QCOMPARE(state.isSelectable(day.year(), day.month(), day.day()), selectable);
        state.select(day.year(), day.month(), day.day());
        // A day out of range is refused without an error: select leaves the date where resetAt put
        // it, on today.
        QCOMPARE(state.date(), selectable ? day : now.date());
    }

    void startsAtNow()
    {
        DateTimePickerState state;
        state.resetAt(QDateTime(QDate(2026, 12, 16), QTime(14, 45)));
        QCOMPARE(state.date(), QDate(2026, 12, 16));
        QCOMPARE(state.hour(), 14);
        QCOMPARE(state.minute(), 45);
        QCOMPARE(state.year(), 2026);
        QCOMPARE(state.month(), 12);
        QCOMPARE(state.monthTitle(), QStringLiteral("2026年12月"));
        // The weekday in brackets is worked out from the date; 16 December 2026 is a Wednesday.
        QCOMPARE(state.dateTitle(), QStringLiteral("2026/12/16 (水)"));
    }

    // The month on view moves only over months that hold a day that can be picked.
    void monthsStayWithinTheRange()
    {
        DateTimePickerState state;
        state.resetAt(QDateTime(QDate(2026, 12, 1), QTime(9, 0))); // yesterday is in November
        QVERIFY(state.canShowPrevious());
        state.showPreviousMonth();
        QCOMPARE(state.month(), 11);
        QVERIFY(!state.canShowPrevious());
        state.showPreviousMonth();
        QCOMPARE(state.month(), 11);
        QCOMPARE(state.year(), 2026);
        // November 2026 to November 2031 is 60 steps, so the last ten calls run against the end
        // and must leave the month as it is.
        for (int i = 0; i < 70; ++i)
            state.showNextMonth();
        QCOMPARE(state.year(), 2031);
        QCOMPARE(state.month(), 11); // 2026-12-01 + 1,825 days is 2031-11-30
        QVERIFY(!state.canShowNext());
    }

    void chosenIsTheLocalTimeOfTheChoice()
    {
        DateTimePickerState state;
        state.resetAt(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        // The day lies in another month than the one on view after resetAt, and select takes it
        // all the same.
        state.select(2027, 1, 31);
        state.setHour(23);
        state.setMinute(5);
        QCOMPARE(state.chosen(), QDateTime(QDate(2027, 1, 31), QTime(23, 5), Qt::LocalTime));
        // Values out of range go to the nearest limit: hour 24 gives 23, and minute -1 gives 0
        // instead of staying at the 5 set before.
        state.setHour(24);
        state.setMinute(-1);
        QCOMPARE(state.chosen().time(), QTime(23, 0));
    }
};

TAMIRO_TEST_MAIN_GUI(TestDateTimePicker)
#include "test_date_time_picker.moc"
