/*
 * Checks how single JSON values turn into integers, booleans, date-times, maps and lists of maps
 * when the value may be absent or of the wrong type. Tables feed JSON text through jsonValue into
 * the function under test; Qt Test pairs a test with the function of the same name ending in _data
 * and runs it once per row. A value that cannot be converted is expected back as an empty
 * optional, false or an empty list, and no row expects an exception. Date-time rows written
 * without a zone also depend on the time zone the tests run in.
 */
#include "json_literal.h"
#include "models/parse.h"
#include "test_main.h"

#include <optional>

using namespace tamiro;

// Table columns and QFETCH store values through Qt's metatype system, so the optional integer is
// declared to it before the tables use it as a column type.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestParse : public QObject {
    Q_OBJECT
private slots:
    void jsonNumbers_data()
    {
        // The two expectations are independent: isJsonInteger asks how the value is stored,
        // parseInt what integer can be had from it. 3.9 is no integer yet parses to 3, and the
        // text "42" is no integer yet parses to 42.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<std::optional<qint64>>("parsed");
        QTest::newRow("42") << QByteArray("42") << true << std::optional<qint64>(42);
        // QJsonDocument stores whole numbers as integers however they are written.
        QTest::newRow("42.0") << QByteArray("42.0") << true << std::optional<qint64>(42);
        QTest::newRow("1e3") << QByteArray("1e3") << true << std::optional<qint64>(1000);
        QTest::newRow("3.9") << QByteArray("3.9") << false << std::optional<qint64>(3);
        QTest::newRow("-3.9 truncates toward zero")
            << QByteArray("-3.9") << false << std::optional<qint64>(-3);
        // Both ends of the 64-bit range must come back exactly. A detour through double would lose
        // them: the double nearest to 9223372036854775807 is 9223372036854775808, which no longer
        // fits.
        QTest::newRow("int64 max") << QByteArray("9223372036854775807") << true
                                   << std::optional<qint64>(Q_INT64_C(9223372036854775807));
        QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << true
                                   << std::optional<qint64>(std::numeric_limits<qint64>::min());
        // One above the maximum is still a whole number, but only a double can hold it, so it does
        // not count as an integer. Parsing gives nothing rather than a clamped value; converting
        // such a double to qint64 is undefined in C++, so the range has to be settled before the
        // conversion.
        QTest::newRow("just beyond 64 bits is a float")
            << QByteArray("9223372036854775808") << false << std::optional<qint64>();
        QTest::newRow("huge") << QByteArray("1e300") << false << std::optional<qint64>();
        QTest::newRow("huge negative")
            << QByteArray("-123456789012345678901234567890") << false << std::optional<qint64>();
        QTest::newRow("text") << QByteArray("\"42\"") << false << std::optional<qint64>(42);
    }
    void jsonNumbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, integer);
        QFETCH(std::optional<qint64>, parsed);
        const QJsonValue value = jsonValue(json);
        QCOMPARE(isJsonInteger(value), integer);
        QCOMPARE(parseInt(value), parsed);
    }

    void numbersBuiltInCode()
    {
        QVERIFY(isJsonInteger(QJsonValue(qint64(42))));
        // Qt stores a whole double as an integer here too.
        QVERIFY(isJsonInteger(QJsonValue(42.0)));
        // A fraction keeps the value a double. parseInt still drops the fraction toward zero, so
        // -42.5 gives -42 and not -43.
        QVERIFY(!isJsonInteger(QJsonValue(42.5)));
        QCOMPARE(parseInt(QJsonValue(-42.5)), std::optional<qint64>(-42));
        // JSON text cannot spell NaN or infinity, so these values can only be built in code.
        // Neither has an integer part, hence no result.
        QCOMPARE(parseInt(QJsonValue(std::numeric_limits<double>::quiet_NaN())),
                 std::optional<qint64>());
        QCOMPARE(parseInt(QJsonValue(std::numeric_limits<double>::infinity())),
                 std::optional<qint64>());
    }

    void parseIntValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<qint64>>("expected");
        const auto none = std::optional<qint64>();
        // The word missing is not JSON; the row relies on jsonValue turning it into the value of
        // an absent member.
        QTest::newRow("missing") << QByteArray("missing") << none;
        QTest::newRow("null") << QByteArray("null") << none;
        QTest::newRow("text 42") << QByteArray("\"42\"") << std::optional<qint64>(42);
        // Surrounding spaces and a leading sign are accepted in text, so " -17 " reads as -17.
        QTest::newRow("text with sign and spaces")
            << QByteArray("\" -17 \"") << std::optional<qint64>(-17);
        QTest::newRow("text +5") << QByteArray("\"+5\"") << std::optional<qint64>(5);
        // Text is stricter than a number: the number 3.9 is cut to 3, while the text "4.5" is
        // refused whole. In the same way "12abc" does not yield its leading 12.
        QTest::newRow("text 4.5") << QByteArray("\"4.5\"") << none;
        QTest::newRow("empty text") << QByteArray("\"\"") << none;
        QTest::newRow("sign only") << QByteArray("\"-\"") << none;
        QTest::newRow("text x") << QByteArray("\"x\"") << none;
        QTest::newRow("text 12abc") << QByteArray("\"12abc\"") << none;
        // Only ASCII digits count, even though Unicode classes the full-width ones as decimal
        // digits too.
        QTest::newRow("full-width digits") << QByteArray("\"４２\"") << none;
        QTest::newRow("text beyond 64 bits") << QByteArray("\"9223372036854775808\"") << none;
        QTest::newRow("text int64 min")
            << QByteArray("\"-9223372036854775808\"")
            << std::optional<qint64>(std::numeric_limits<qint64>::min());
        // Booleans are not taken as 1 and 0. Reading false as 0 would make it look like a real
        // number to the caller.
        QTest::newRow("true") << QByteArray("true") << none;
        QTest::newRow("false") << QByteArray("false") << none;
        QTest::newRow("list") << QByteArray("[1]") << none;
        QTest::newRow("map") << QByteArray("{\"a\":1}") << none;
    }
    void parseIntValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(parseInt(jsonValue(json)), expected);
    }

    void parseBoolValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        // False is the answer both for a real false and for anything unreadable, so a caller
        // cannot tell the two apart from the result.
        QTest::newRow("missing") << QByteArray("missing") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("number 0") << QByteArray("0") << false;
        QTest::newRow("number 2") << QByteArray("2") << true;
        QTest::newRow("number -1") << QByteArray("-1") << true;
        // The number is compared with zero before any rounding: cut to an integer first, 0.5 would
        // become 0 and read as false.
        QTest::newRow("number 0.5") << QByteArray("0.5") << true;
        // Letter case is ignored for the accepted words, but the set is small: "on" further down
        // is false.
        QTest::newRow("text YES") << QByteArray("\"YES\"") << true;
        QTest::newRow("text True") << QByteArray("\"True\"") << true;
        QTest::newRow("text 1") << QByteArray("\"1\"") << true;
        QTest::newRow("text 0") << QByteArray("\"0\"") << false;
        QTest::newRow("text on") << QByteArray("\"on\"") << false;
        // Unlike parseInt, parseBool does not trim, so one leading space makes "true" unreadable.
        QTest::newRow("text with space") << QByteArray("\" true\"") << false;
        QTest::newRow("list") << QByteArray("[true]") << false;
        QTest::newRow("map") << QByteArray("{}") << false;
    }
    void parseBoolValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        QCOMPARE(parseBool(jsonValue(json)), expected);
    }

    void parseDateTimeValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The instant in UTC, or an invalid date-time for none.
        QTest::addColumn<QDateTime>("expectedUtc");
        // A default-constructed QDateTime is invalid, which lets one column hold both an expected
        // instant and the expectation of no result.
        const QDateTime none;
        const QDateTime t(QDate(2026, 12, 14), QTime(0, 30, 0), Qt::UTC);
        QTest::newRow("UTC with microseconds")
            << QByteArray("\"2026-12-14T00:30:00.000000Z\"") << t;
        QTest::newRow("UTC with milliseconds")
            << QByteArray("\"2026-12-14T00:30:00.250Z\"") << t.addMSecs(250);
        QTest::newRow("offset") << QByteArray("\"2026-12-14T09:30:00+09:00\"") << t;
        QTest::newRow("without zone is local time")
            << QByteArray("\"2026-12-14T09:30:00\"") << t; // the tests run in Asia/Tokyo
        QTest::newRow("space separator") << QByteArray("\"2026-12-14 09:30:00\"") << t;
        QTest::newRow("missing") << QByteArray("missing") << none;
        QTest::newRow("null") << QByteArray("null") << none;
        QTest::newRow("empty text") << QByteArray("\"\"") << none;
        QTest::newRow("not a date") << QByteArray("\"tomorrow\"") << none;
        QTest::newRow("month 13") << QByteArray("\"2026-13-01T00:00:00Z\"") << none;
        // A bare number is refused, not read as seconds since the epoch.
        QTest::newRow("number") << QByteArray("1765672200") << none;
        QTest::newRow("boolean") << QByteArray("true") << none;
        QTest::newRow("map") << QByteArray("{\"date\":\"2026-12-14\"}") << none;
    }
    void parseDateTimeValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(QDateTime, expectedUtc);
        const std::optional<QDateTime> parsed = parseDateTime(jsonValue(json));
        // Presence is compared first, so an unexpected result and an unexpected absence both fail
        // before the optional is dereferenced.
        QCOMPARE(parsed.has_value(), expectedUtc.isValid());
        if (parsed) {
            // QDateTime equality compares instants and ignores how they are expressed, so the
            // conversion to local time needs a check of its own.
            QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
            QCOMPARE(parsed->toUTC(), expectedUtc);
        }
    }

    void dateTimeAsWrittenKeepsTheZone()
    {
        const std::optional<QDateTime> utc =
            parseDateTimeAsWritten(jsonValue("\"2026-12-14T00:30:00Z\""));
        QVERIFY(utc);
        QCOMPARE(utc->timeSpec(), Qt::UTC);
        const std::optional<QDateTime> local =
            parseDateTimeAsWritten(jsonValue("\"2026-12-14T09:30:00\""));
        QVERIFY(local);
        QCOMPARE(local->timeSpec(), Qt::LocalTime);
        // The two keep different time specs but are the same instant: 09:30 in Tokyo is 00:30 UTC.
        QCOMPARE(*local, *utc);
    }

    void asMapValues()
    {
        QCOMPARE(asMap(jsonValue("{\"a\":1}")), std::optional(jsonObject("{\"a\":1}")));
        // An empty map is still a map: the result is present and empty, not absent.
        QCOMPARE(asMap(jsonValue("{}")), std::optional(QJsonObject()));
        // Text that contains JSON is not parsed again, so "{}" in quotes is refused like any other
        // text. The input doubles as the failure message to show which one broke.
        for (const char *other : {"missing", "null", "1", "\"{}\"", "[{}]", "true"})
            QVERIFY2(!asMap(jsonValue(other)), other);
    }

    void asListOfMapValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<int>>("expectedA");
        QTest::newRow("maps in order") << QByteArray("[{\"a\":1},{\"a\":2}]") << QList<int>{1, 2};
        // Unusable elements are dropped and the rest keep their order. A nested list is dropped
        // whole and not flattened, which is why 9 is absent from the result.
        QTest::newRow("non-maps dropped")
            << QByteArray("[{\"a\":3},1,null,\"x\",[{\"a\":9}],{\"a\":4}]") << QList<int>{3, 4};
        QTest::newRow("empty list") << QByteArray("[]") << QList<int>{};
        // A lone map is not wrapped into a list of one.
        QTest::newRow("a map is not a list") << QByteArray("{\"a\":1}") << QList<int>{};
        QTest::newRow("null") << QByteArray("null") << QList<int>{};
        QTest::newRow("missing") << QByteArray("missing") << QList<int>{};
    }
    void asListOfMapValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<int>, expectedA);
        QList<int> values;
        for (const QJsonObject &map : asListOfMap(jsonValue(json)))
            values.append(map.value(QLatin1StringView("a")).toInt());
        QCOMPARE(values, expectedA);
    }
};

TAMIRO_TEST_MAIN_CORE(TestParse)
#include "test_parse.moc"
