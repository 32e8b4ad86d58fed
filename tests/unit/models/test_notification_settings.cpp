/*
 * Checks how seven on/off switches are read from a JSON map, looked up by key and copied with one
 * switch changed. A state is written as seven digits in display order, so "0100010" means
 * mention_email and sound are on. Rows from reading_data go to reading, which compares the named
 * accessors and then the key lookup with the same string. The order of keys() has its own test
 * because the generated rows and the key loop both rely on it.
 */
#include "json_literal.h"
#include "models/notification_settings.h"
#include "test_main.h"

using namespace tamiro;

namespace {

// The seven switches as read through their own accessors, in display order ("1" on, "0" off).
QString switches(const NotificationSettings &s)
{
    QString out;
    // This order must match keys(): reading() compares this string, and one built by looping over
    // keys(), with the same expected value.
    for (bool on : {s.mobilePushAll(), s.mentionEmail(), s.mentionPush(), s.dmEmail(), s.dmPush(),
                    s.sound(), s.desktop()})
        out += on ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

class TestNotificationSettings : public QObject {
    Q_OBJECT
private slots:
    void keysInDisplayOrder()
    {
        QCOMPARE(NotificationSettings::keys(),
                 (QStringList{"mobile_push_all", "mention_email", "mention_push", "dm_email",
                              "dm_push", "sound", "desktop"}));
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // Each key reaches its own switch.
        const QStringList keys = NotificationSettings::keys();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // With i = 2 only mention_push is sent as true and the string becomes "0010000"; the
            // six keys left out must read as off.
            QString expected(keys.size(), QLatin1Char('0'));
            expected[i] = QLatin1Char('1');
            QTest::addRow("only %s on", qPrintable(keys.at(i)))
                << ("{\"" + keys.at(i).toUtf8() + "\": true}") << expected;
        }
        QTest::newRow("as the service sends them")
            << QByteArray(R"({"mobile_push_all": false, "mention_email": true,
                "mention_push": true, "dm_email": false, "dm_push": true, "sound": true,
                "desktop": true})")
            << "0110111";
        QTest::newRow("nothing sent") << QByteArray("{}") << "0000000";
        // Only the boolean true turns a switch on.
        QTest::newRow("other forms of yes are off")
            << QByteArray(R"({"mobile_push_all": 1, "mention_email": "true", "mention_push": "1",
                "dm_email": "yes", "dm_push": {"on": true}, "sound": [true], "desktop": null})")
            << "0000000";
        QTest::newRow("unknown keys are dropped")
            << QByteArray(R"({"email_digest": true, "Sound": true, "sound": true})") << "0000010";
    }
    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        const NotificationSettings settings = NotificationSettings::fromJson(jsonObject(json));
        QCOMPARE(switches(settings), expected);
        // The key lookup reads the same switches.
        QString byKey;
        for (const QString &key : NotificationSettings::keys())
            byKey += settings.value(key) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(byKey, expected);
    }

    void changingOneSwitch()
    {
        // Reads as "0100010". The changes below are not chained: each starts from shown, so the
        // fifth digit set by the first is 0 again in the second.
        const NotificationSettings shown =
            NotificationSettings::fromJson(jsonObject(R"({"mention_email": true, "sound": true})"));
        QCOMPARE(switches(shown.withValue(QStringLiteral("dm_push"), true)), "0100110");
        QCOMPARE(switches(shown.withValue(QStringLiteral("sound"), false)), "0100000");
        QCOMPARE(shown.withValue(QStringLiteral("sound"), true), shown);
        // A key that is not a switch changes nothing and reads as off.
        QCOMPARE(shown.withValue(QStringLiteral("email_digest"), true), shown);
        QVERIFY(!shown.value(QStringLiteral("email_digest")));
        // withValue hands back a changed copy, so its source must still read as it did before the
        // calls.
        QCOMPARE(switches(shown), "0100010");
    }
};

TAMIRO_TEST_MAIN_CORE(TestNotificationSettings)
#include "test_notification_settings.moc"
