// The short "how long ago" of the narrow room and DM lists, at its boundaries.

#include "test_main.h"

#include "format/short_relative_time.h"

using namespace tamiro::format;

// Feeds ages in seconds to the short relative time and checks the text on either side of each
// change of unit. Each row is subtracted from a fixed "now", so the calendar dates expected for
// older entries hold on any day.
class TestShortRelativeTime : public QObject {
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");

        const qint64 minute = 60;
        const qint64 hour = 60 * minute;
        const qint64 day = 24 * hour;
        QTest::newRow("30 s") << qint64(30) << "今";
        QTest::newRow("59 s") << qint64(59) << "今";
        QTest::newRow("1 min") << minute << "1分";
        // 3599 s are cut to 59 whole minutes; one second more gives the hour row below.
        QTest::newRow("59 min") << 59 * minute + 59 << "59分";
        QTest::newRow("60 min") << hour << "1時間";
        QTest::newRow("23 h") << 23 * hour + 59 * minute << "23時間";
        QTest::newRow("24 h") << day << "1日";
        QTest::newRow("6 d") << 6 * day + 23 * hour << "6日";
        // Seven days and more: the month and day, no leading zeros (now is 2026-03-15 12:00).
        QTest::newRow("7 d") << 7 * day << "3/8";
        QTest::newRow("8 d") << 8 * day << "3/7";
        // 80 days back from 2026-03-15 is 2025-12-25, and the short form leaves the year out.
        QTest::newRow("last year") << 80 * day << "12/25";
        // A negative age puts the time after "now".
        QTest::newRow("future") << qint64(-3600) << "今";
    }
    void rule()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
        QCOMPARE(formatShortRelative(now.addSecs(-secondsAgo), now), text);
    }

    void noTime()
    {
        QCOMPARE(formatShortRelative(std::optional<QDateTime>()), QString());
        // An invalid time counts as no time.
        QCOMPARE(formatShortRelative(std::optional<QDateTime>(QDateTime())), QString());
    }
};

TAMIRO_TEST_MAIN_CORE(TestShortRelativeTime)
#include "test_short_relative_time.moc"
