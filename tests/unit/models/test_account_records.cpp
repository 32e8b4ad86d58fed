/*
 * Checks how AppUser, Tenant, AppVersionInfo and AppVersions are read from JSON and how version
 * texts are ordered. A test passes a literal through jsonObject to a fromJson and compares the
 * getters; the failure tests compare the text failureOf gives for a throwing call. A slot ending
 * in _data fills a table, and the slot of the same name runs once per row and fetches the columns
 * by name, so names and types must match on both sides. The slots share no members, so none
 * depends on another having run.
 */
#include "json_literal.h"
#include "models/app_user.h"
#include "models/app_versions.h"
#include "models/json_read_error.h"
#include "models/tenant.h"
#include "test_main.h"

using namespace tamiro;

class TestAccountRecords : public QObject {
    Q_OBJECT
private slots:
    void userReadsEveryField()
    {
        const AppUser user = AppUser::fromJson(jsonObject(R"({
            "id": 12, "name": "佐藤 花子", "email": "hanako@example.test",
            "avatar_url": "https:\/\/files.example.test/a/12.png",
            "dnd_until": "2026-12-14T09:00:00Z", "notification_settings": {"sound": true}})"));
        QCOMPARE(user.id(), 12);
        QCOMPARE(user.name(), QStringLiteral("佐藤 花子"));
        QCOMPARE(user.email(), QStringLiteral("hanako@example.test"));
        QCOMPARE(user.avatarUrl(),
                 std::optional(QStringLiteral("https://files.example.test/a/12.png")));
        // QVERIFY leaves the slot on failure, which keeps the dereferences below from touching an
        // empty optional.
        QVERIFY(user.dndUntil());
        // Kept as written: a zone designator gives UTC.
        QCOMPARE(user.dndUntil()->timeSpec(), Qt::UTC);
        // QDateTime equality compares instants, so 18:00+09:00 would also match here; that is why
        // the time spec has its own check.
        QCOMPARE(*user.dndUntil(), QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
    }

    void userDefaults()
    {
        // The id is the one member given with a value. A null name and an absent email end up the
        // same; QString() equals any empty text, so null and empty strings are not told apart
        // here.
        const AppUser user = AppUser::fromJson(jsonObject(R"({"id": 3, "name": null})"));
        QCOMPARE(user.name(), QString());
        QCOMPARE(user.email(), QString());
        QVERIFY(!user.avatarUrl());
        QVERIFY(!user.dndUntil());
        QVERIFY(!user.isInDnd());
    }

    // The id has no default and no conversion: absent, "12" and 12.5 all give the same message.
    // The other fields accept null, as their messages say, but no other type. Notification
    // settings are checked for their shape even though no getter for them is used here.
    void userFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing id")
            << QByteArray(R"({"name":"x"})") << QStringLiteral("AppUser.id: expected an integer");
        QTest::newRow("id as text")
            << QByteArray(R"({"id":"12"})") << QStringLiteral("AppUser.id: expected an integer");
        QTest::newRow("id as float")
            << QByteArray(R"({"id":12.5})") << QStringLiteral("AppUser.id: expected an integer");
        QTest::newRow("name as number")
            << QByteArray(R"({"id":1,"name":5})")
            << QStringLiteral("AppUser.name: expected a string or null");
        QTest::newRow("avatar as map")
            << QByteArray(R"({"id":1,"avatar_url":{}})")
            << QStringLiteral("AppUser.avatar_url: expected a string or null");
        QTest::newRow("settings as list")
            << QByteArray(R"({"id":1,"notification_settings":[]})")
            << QStringLiteral("AppUser.notification_settings: expected an object or null");
    }
    void userFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const QJsonObject object = jsonObject(json);
        // fromJson runs twice on the same object: this call pins the exception type, the next one
        // its text.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, AppUser::fromJson(object));
        QCOMPARE(failureOf([&] { AppUser::fromJson(object); }), error);
    }

    // The dndUntil column holds raw JSON, quotes included, so that a row can also supply a bare
    // number. Text that is no date, and a number, give no time rather than an exception, unlike a
    // wrong type in name or avatar_url.
    void userDnd_data()
    {
        QTest::addColumn<QByteArray>("dndUntil");
        QTest::addColumn<bool>("hasDnd");
        QTest::addColumn<bool>("inDnd");
        // "now" in these rows is 2026-12-14T12:00:00Z.
        QTest::newRow("empty text") << QByteArray(R"("")") << false << false;
        QTest::newRow("not a date") << QByteArray(R"("soon")") << false << false;
        QTest::newRow("a number") << QByteArray("1765713600") << false << false;
        // A time that has passed is still returned by dndUntil(); it only stops counting in
        // isInDnd().
        QTest::newRow("one minute ago") << QByteArray(R"("2026-12-14T11:59:00Z")") << true << false;
        QTest::newRow("one minute ahead")
            << QByteArray(R"("2026-12-14T12:01:00Z")") << true << true;
        // Text without a zone is taken as local time. In Tokyo, nine hours ahead of UTC, 21:01 is
        // 12:01Z, one minute after "now".
        QTest::newRow("ahead, local time without zone (Tokyo)")
            << QByteArray(R"("2026-12-14T21:01:00")") << true << true;
        // This row needs the process to run in Tokyo time: 12:01 there is 03:01Z, long past, while
        // on a machine set to UTC it would be one minute ahead and the row would fail.
        QTest::newRow("ahead in UTC, behind in Tokyo without zone")
            << QByteArray(R"("2026-12-14T12:01:00")") << true << false;
    }
    void userDnd()
    {
        QFETCH(QByteArray, dndUntil);
        QFETCH(bool, hasDnd);
        QFETCH(bool, inDnd);
        const AppUser user =
            AppUser::fromJson(jsonObject("{\"id\":1,\"dnd_until\":" + dndUntil + "}"));
        QCOMPARE(user.dndUntil().has_value(), hasDnd);
        // Passing "now" as an argument makes the rows independent of the real clock.
        QCOMPARE(user.isInDnd(QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC)), inDnd);
    }

    // Covers isInDnd() without an argument, which goes by the current time. The margins of a
    // minute back and an hour ahead leave room for a slow run between building the text and
    // asking.
    void dndAgainstTheClock()
    {
        // A UTC time is written with a trailing Z, so it is read back as the same instant whatever
        // the local zone is.
        const QString past =
            QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs);
        const QString future =
            QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODateWithMs);
        QVERIFY(!AppUser::fromJson(
                     jsonObject(QStringLiteral(R"({"id":1,"dnd_until":"%1"})").arg(past).toUtf8()))
                     .isInDnd());
        QVERIFY(AppUser::fromJson(
                    jsonObject(QStringLiteral(R"({"id":1,"dnd_until":"%1"})").arg(future).toUtf8()))
                    .isInDnd());
    }

    void tenantReadsFields()
    {
        const Tenant tenant = Tenant::fromJson(jsonObject(
            R"({"code":"acme","name":"株式会社アクメ","role":"admin","logo_url":"https:\/\/l/x.png","unread_count":3})"));
        QCOMPARE(tenant.code(), QStringLiteral("acme"));
        QCOMPARE(tenant.name(), QStringLiteral("株式会社アクメ"));
        QCOMPARE(tenant.role(), QStringLiteral("admin"));
        QCOMPARE(tenant.logoUrl(), std::optional(QStringLiteral("https://l/x.png")));
        QCOMPARE(tenant.unreadCount(), 3);

        // Only code and name are required. An absent role becomes "member" and an absent count 0,
        // so callers need no check for either.
        const Tenant plain = Tenant::fromJson(jsonObject(R"({"code":"a","name":"A"})"));
        QCOMPARE(plain.role(), QStringLiteral("member"));
        QVERIFY(!plain.logoUrl());
        QCOMPARE(plain.unreadCount(), 0);
    }

    // The count is read leniently and falls back to 0 where a strict field would throw. A number
    // loses its fraction, 7.9 giving 7, but text must be a whole number, so "7.9" gives 0 and not
    // 7. Booleans and lists are not converted.
    void tenantUnreadCount_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << QByteArray("4") << qint64(4);
        QTest::newRow("text 7") << QByteArray(R"("7")") << qint64(7);
        QTest::newRow("7.9") << QByteArray("7.9") << qint64(7);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("non-numeric text") << QByteArray(R"("many")") << qint64(0);
        QTest::newRow("text 7.9") << QByteArray(R"("7.9")") << qint64(0);
        QTest::newRow("boolean") << QByteArray("true") << qint64(0);
        QTest::newRow("list") << QByteArray("[7]") << qint64(0);
    }
    void tenantUnreadCount()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, expected);
        const Tenant tenant =
            Tenant::fromJson(jsonObject(R"({"code":"a","name":"A","unread_count":)" + value + "}"));
        QCOMPARE(tenant.unreadCount(), expected);
    }

    // The messages separate two kinds of field: code and name reject null just as they reject an
    // absent member, while role accepts null and fails only on another type.
    void tenantFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing code")
            << QByteArray(R"({"name":"A"})") << QStringLiteral("Tenant.code: expected a string");
        QTest::newRow("code null") << QByteArray(R"({"code":null,"name":"A"})")
                                   << QStringLiteral("Tenant.code: expected a string");
        QTest::newRow("code as number") << QByteArray(R"({"code":5,"name":"A"})")
                                        << QStringLiteral("Tenant.code: expected a string");
        QTest::newRow("missing name")
            << QByteArray(R"({"code":"a"})") << QStringLiteral("Tenant.name: expected a string");
        QTest::newRow("role as number") << QByteArray(R"({"code":"a","name":"A","role":1})")
                                        << QStringLiteral("Tenant.role: expected a string or null");
    }
    void tenantFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QCOMPARE(failureOf([&] { Tenant::fromJson(jsonObject(json)); }), error);
    }

    void versionInfoDefaults()
    {
        // An absent version and a null one both become "0.0.0+0", which counts as 0 in the
        // arithmetic of versionNumber, as low as a text that cannot be read.
        const AppVersionInfo info = AppVersionInfo::fromJson(QJsonObject());
        QCOMPARE(info.latest(), QStringLiteral("0.0.0+0"));
        QCOMPARE(info.minimum(), QStringLiteral("0.0.0+0"));
        QVERIFY(!info.downloadUrl());
        QVERIFY(!info.releaseNotesUrl());
        QCOMPARE(AppVersionInfo::fromJson(jsonObject(R"({"latest":null})")).latest(),
                 QStringLiteral("0.0.0+0"));
    }

    void versionsKeepWindowsOnly()
    {
        // An entry that is no object, such as the null for ios and the text for android, is passed
        // over without failing the record. Version texts are kept as sent: "1.2.0" does not gain a
        // "+0".
        const AppVersions versions = AppVersions::fromJson(jsonObject(R"({
            "windows": {"latest":"1.4.0+20","minimum":"1.2.0","download_url":"https:\/\/d/setup.exe",
                        "release_notes_url":"https:\/\/d/notes"},
            "macos": {"latest":"2.0.0"}, "ios": null, "android": "n/a"})"));
        QVERIFY(versions.windows());
        QCOMPARE(versions.windows()->latest(), QStringLiteral("1.4.0+20"));
        QCOMPARE(versions.windows()->minimum(), QStringLiteral("1.2.0"));
        QCOMPARE(versions.windows()->downloadUrl(),
                 std::optional(QStringLiteral("https://d/setup.exe")));
        QCOMPARE(versions.windows()->releaseNotesUrl(),
                 std::optional(QStringLiteral("https://d/notes")));
    }

    // Two levels are treated differently: a platform entry of the wrong shape counts as absent,
    // but a wrong field type inside an entry that is an object throws.
    void versionsEntryShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasWindows");
        QTest::addColumn<QString>("error");
        QTest::newRow("windows as text")
            << QByteArray(R"({"windows":"1.0.0"})") << false << QString();
        QTest::newRow("windows as list") << QByteArray(R"({"windows":[{}]})") << false << QString();
        QTest::newRow("empty") << QByteArray("{}") << false << QString();
        // The windows entry alone would be readable, so this row shows that the macos entry is
        // parsed with the same strictness although its content is not offered by a getter here.
        QTest::newRow("malformed mac entry fails the whole record")
            << QByteArray(R"({"windows":{},"macos":{"latest":1}})") << false
            << QStringLiteral("AppVersionInfo.latest: expected a string or null");
        QTest::newRow("malformed windows entry")
            << QByteArray(R"({"windows":{"download_url":false}})") << false
            << QStringLiteral("AppVersionInfo.download_url: expected a string or null");
    }
    void versionsEntryShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasWindows);
        QFETCH(QString, error);
        const QJsonObject object = jsonObject(json);
        // failureOf gives an empty text when nothing is thrown, which is what the rows with
        // QString() expect.
        QCOMPARE(failureOf([&] { AppVersions::fromJson(object); }), error);
        // A row with an error yields no record, so its hasWindows value is not compared.
        if (error.isEmpty())
            QCOMPARE(AppVersions::fromJson(object).windows().has_value(), hasWindows);
    }

    // The expected signs follow from one number per version: major times 10^9, minor times 10^6,
    // patch times 10^3, plus build. So 1.10.0 is 1010000000 and beats 1.9.9 with 1009009000.
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("build counts") << "1.2.3+4"
                                      << "1.2.3" << 1;
        QTest::newRow("missing build is +0") << "1.2.3"
                                             << "1.2.3+0" << 0;
        QTest::newRow("numeric, not textual") << "1.10.0"
                                              << "1.9.9" << 1;
        QTest::newRow("older") << "1.2.3"
                               << "1.3.0" << -1;
        // A text that does not start with a digit counts as 0, below the 1000 of 0.0.1.
        QTest::newRow("leading letter is oldest") << "v1.2.3"
                                                  << "0.0.1" << -1;
        // Without all three parts the whole text counts as 0; it is not filled up to 1.2.0.
        QTest::newRow("two parts count as 0") << "1.2"
                                              << "0.0.0" << 0;
        QTest::newRow("empty") << ""
                               << "0.0.0" << 0;
        QTest::newRow("trailing text ignored") << "1.2.3-beta"
                                               << "1.2.3" << 0;
        QTest::newRow("plus without digits") << "1.2.3+"
                                             << "1.2.3" << 0;
        // Parts are not limited to 999: 1000 times 10^6 is 10^9, the same number as 1.0.0. In the
        // next row 1002003000 + 1000 equals 1002004000 in the same way.
        QTest::newRow("minor spills into major") << "0.1000.0"
                                                 << "1.0.0" << 0;
        QTest::newRow("build spills into patch") << "1.2.3+1000"
                                                 << "1.2.4" << 0;
        // The two numbers are 9 times 10^18 and one less. Both fit in 64 bits, but a comparison
        // through double would lose the difference.
        QTest::newRow("large major") << "9000000000.0.0"
                                     << "8999999999.999.999+999" << 1;
        QTest::newRow("absurd digits saturate instead of wrapping") << "99999999999999999999999.0.0"
                                                                    << "1.0.0" << 1;
        QTest::newRow("beyond 64 bits equal to each other") << "99999999999999999999999.0.0"
                                                            << "88888888888888888888888.0.0" << 0;
        // The first digit is a full-width one, which Unicode classes as a digit; the text must
        // still count as 0.
        QTest::newRow("non-ASCII digits do not count") << "１.2.3"
                                                       << "0.0.1" << -1;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = AppVersions::compare(a, b);
        // Reduces the result to -1, 0 or 1, so compare is free to return any positive or negative
        // value.
        QCOMPARE((result > 0) - (result < 0), sign);
        // Swapping the arguments must flip the sign, which checks each row in both directions.
        const int reverse = AppVersions::compare(b, a);
        QCOMPARE((reverse > 0) - (reverse < 0), -sign);
    }

    void versionNumberArithmetic()
    {
        // Worked out: 1000000000 + 2000000 + 3000 + 4. The next value, 10^10, no longer fits in 32
        // bits, so the sum has to be made in 64.
        QCOMPARE(AppVersions::versionNumber(u"1.2.3+4"), Q_INT64_C(1002003004));
        QCOMPARE(AppVersions::versionNumber(u"10.0.0"), Q_INT64_C(10000000000));
        QCOMPARE(AppVersions::versionNumber(u"abc"), 0);
    }
};

TAMIRO_TEST_MAIN_CORE(TestAccountRecords)
#include "test_account_records.moc"
