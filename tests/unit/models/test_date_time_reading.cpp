// parseDateTimeAsWritten reads the service's usual form itself and leaves every other text to
// QDateTime::fromString. Both ways must give the same result: these tests compare the reader
// with QDateTime::fromString over families of texts around the usual form.

#include "models/parse.h"
#include "test_main.h"

#include <QJsonValue>

using namespace tamiro;

namespace {

// Pads with a zero but does not cut or check the range: 7 gives "07" and 61 stays "61", which lets
// the families below include impossible dates and times.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Empty when they agree, else what differs.
QString mismatch(const QString &text)
{
    // Qt's own answer is the reference, computed at run time, so no expected values are stored and
    // the test follows the Qt it is built with.
    const QDateTime expected = QDateTime::fromString(text, Qt::ISODateWithMs);
    const std::optional<QDateTime> actual = parseDateTimeAsWritten(QJsonValue(text));
    // Rejection by both sides is agreement. An invalid text is therefore a useful input, and the
    // reader must return an empty optional for it, not an invalid QDateTime.
    if (!expected.isValid())
        return actual ? text + QStringLiteral(": read as ") + actual->toString(Qt::ISODateWithMs) +
                            QStringLiteral(", QDateTime rejects it")
                      : QString();
    if (!actual)
        return text + QStringLiteral(": not read, QDateTime reads ") +
               expected.toString(Qt::ISODateWithMs);
    // Equal instants are not enough. With local time in Tokyo, 09:30 without a zone and
    // 09:30+09:00 are the same moment but differ in time spec, and that would show up later when
    // the value is displayed or converted.
    if (actual->toMSecsSinceEpoch() != expected.toMSecsSinceEpoch() ||
        actual->timeSpec() != expected.timeSpec() ||
        actual->offsetFromUtc() != expected.offsetFromUtc())
        return text + QStringLiteral(": read as ") + actual->toString(Qt::ISODateWithMs) +
               QStringLiteral(" (timeSpec %1), QDateTime reads ").arg(actual->timeSpec()) +
               expected.toString(Qt::ISODateWithMs) +
               QStringLiteral(" (timeSpec %1)").arg(expected.timeSpec());
    return QString();
}

} // namespace

class TestDateTimeReading : public QObject {
    Q_OBJECT
private slots:
    void agreesWithQDateTime_data()
    {
        // A row carries a whole family of texts in one list, since the first family alone has over
        // eleven thousand and a row for each would swamp the test output.
        QTest::addColumn<QStringList>("texts");

        QStringList fractions;
        // Every fraction of one to four digits, and longer ones (only four digits count).
        for (int digits = 1; digits <= 4; ++digits) {
            // Becomes 10 to the power of digits, the number of fractions with that many digits.
            int limit = 1;
            for (int i = 0; i < digits; ++i)
                limit *= 10;
            // Padding to the current length keeps leading zeros: n = 5 with three digits gives
            // ".005", not ".5".
            for (int n = 0; n < limit; ++n)
                fractions << QStringLiteral("2026-12-14T00:30:59.%1Z")
                                 .arg(n, digits, 10, QLatin1Char('0'));
        }
        // Tails just below a full second, at 23:59:59, show whether both sides round or cut alike
        // where rounding up would reach the next day.
        for (const char *tail : {"000000", "123456", "999950", "999949", "12345", "00049999", "5",
                                 "99999", "999999999"})
            fractions << QStringLiteral("2026-12-14T23:59:59.%1Z").arg(QLatin1String(tail));
        QTest::newRow("fractions") << fractions;

        QStringList days;
        // The years cover both sides of 1970, leap years (2000, 2024) and the century year 2100,
        // which has no 29 February. Months 0 and 13 and days 0 and 32 lie just outside the valid
        // range.
        for (int year : {1, 1969, 1970, 2000, 2024, 2026, 2100, 9999}) {
            for (int month = 0; month <= 13; ++month) {
                for (int day : {0, 1, 28, 29, 30, 31, 32})
                    days << QStringLiteral("%1-%2-%3T12:00:00.000000Z")
                                .arg(year, 4, 10, QLatin1Char('0'))
                                .arg(twoDigits(month), twoDigits(day));
            }
        }
        days << QStringLiteral("0000-01-01T00:00:00Z") << QStringLiteral("+2026-12-14T00:00:00Z")
             << QStringLiteral("20261-12-14T00:00:00Z") << QStringLiteral("2026-1-14T00:00:00Z");
        QTest::newRow("days") << days;

        QStringList times;
        // Hour 24 is included because ISO 8601 permits 24:00:00 as the end of a day; on 31
        // December accepting it moves the result into the next year. Second 60 is the leap second
        // form.
        for (int hour : {0, 9, 23, 24, 25}) {
            for (int minute : {0, 59, 60}) {
                for (int second : {0, 59, 60, 61})
                    times << QStringLiteral("2026-12-31T%1:%2:%3Z")
                                 .arg(twoDigits(hour), twoDigits(minute), twoDigits(second))
                          << QStringLiteral("2026-12-31T%1:%2:%3.500000Z")
                                 .arg(twoDigits(hour), twoDigits(minute), twoDigits(second));
            }
        }
        QTest::newRow("times") << times;

        QStringList zones;
        for (const char *zone :
             {"Z",      "z",       "",       "+09:00", "-05:30",    "+00:00", "-00:00",
              "+14:00", "+23:59",  "+24:00", "+09:60", "+0900",     "+09",    "+9:00",
              "09:00",  "+09:00Z", "Z ",     " Z",     "+09:00:00", "-",      "+"}) {
            // Each zone is tried with and without a fraction, because the zone then starts at a
            // different place in the text. The empty zone stands for local time.
            zones << QStringLiteral("2026-12-14T09:30:00%1").arg(QLatin1String(zone))
                  << QStringLiteral("2026-12-14T09:30:00.123456%1").arg(QLatin1String(zone));
        }
        QTest::newRow("zones") << zones;

        // Variations on the usual form, among them a space for the T, a comma before the fraction,
        // missing seconds, stray blanks and full-width digits, which must not pass as ASCII ones.
        QTest::newRow("other shapes") << QStringList{QStringLiteral("2026-12-14 09:30:00Z"),
                                                     QStringLiteral("2026-12-14t09:30:00Z"),
                                                     QStringLiteral("2026-12-14T09:30Z"),
                                                     QStringLiteral("2026-12-14T09:30:00.Z"),
                                                     QStringLiteral("2026-12-14T09:30:00,5Z"),
                                                     QStringLiteral("2026-12-14T09:30:00.5 Z"),
                                                     QStringLiteral("2026-12-14T09:30:00.x5Z"),
                                                     QStringLiteral("2026-12-14T09:3a:00Z"),
                                                     QStringLiteral("2026-12-14T09:30:00ZZ"),
                                                     QStringLiteral(" 2026-12-14T09:30:00Z"),
                                                     QStringLiteral("2026-12-14T09:30:00Z "),
                                                     QStringLiteral("2026-12-14"),
                                                     QStringLiteral("2026-12-14T"),
                                                     QStringLiteral("２０２６-12-14T09:30:00Z"),
                                                     QStringLiteral("2026-12-14T09:30:00.１Z")};
    }
    void agreesWithQDateTime()
    {
        QFETCH(QStringList, texts);
        // Differences are collected so that one bad text does not hide the rest of its family; the
        // failure message shows the first ten.
        QStringList mismatches;
        for (const QString &text : std::as_const(texts)) {
            const QString difference = mismatch(text);
            if (!difference.isEmpty())
                mismatches << difference;
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.mid(0, 10).join(u'\n')));
    }
};

TAMIRO_TEST_MAIN_CORE(TestDateTimeReading)
#include "test_date_time_reading.moc"
