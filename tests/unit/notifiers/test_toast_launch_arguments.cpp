// A toast's payload through its launch arguments and back, as Windows hands them over on
// activation: every key and value survives, whatever characters it holds.

#include "platform/notifications/toast_launch_arguments.h"
#include "test_main.h"

using namespace tamiro;

class ToastLaunchArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void encodedText();
};

void ToastLaunchArgumentsTest::roundTrip_data()
{
    QTest::addColumn<NotificationPayload>("payload");

    QTest::newRow("room and message")
        << NotificationPayload{{QStringLiteral("room_id"), QStringLiteral("12")},
                               {QStringLiteral("message_id"), QStringLiteral("340")}};
    QTest::newRow("empty") << NotificationPayload{};
    QTest::newRow("empty value") << NotificationPayload{{QStringLiteral("room_id"), QString()}};
    QTest::newRow("delimiters") << NotificationPayload{
        {QStringLiteral("a&b=c"), QStringLiteral("x=1&y=2")},
        {QStringLiteral("plus"), QStringLiteral("1+1 %41 #frag")}};
    QTest::newRow("japanese") << NotificationPayload{
        {QStringLiteral("title"), QStringLiteral("開発チーム 😀")}};
}

void ToastLaunchArgumentsTest::roundTrip()
{
    QFETCH(NotificationPayload, payload);

    const QString arguments = encodeToastLaunchArguments(payload);
    // One plain ASCII text: nothing for the toast XML or the shell to reinterpret.
    for (const QChar c : arguments)
        QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7f, qPrintable(arguments));
    QCOMPARE(payloadFromVariantMap(decodeToastLaunchArguments(arguments)), payload);
}

void ToastLaunchArgumentsTest::encodedText()
{
    const NotificationPayload payload{{QStringLiteral("room_id"), QStringLiteral("12")},
                                      {QStringLiteral("message_id"), QStringLiteral("340")}};
    QCOMPARE(encodeToastLaunchArguments(payload), QStringLiteral("message_id=340&room_id=12"));
    // What arrives is read as sent: a "+" stays a plus.
    QCOMPARE(
        decodeToastLaunchArguments(QStringLiteral("room_id=1+2")).value(QStringLiteral("room_id")),
        QVariant(QStringLiteral("1+2")));
}

TAMIRO_TEST_MAIN_CORE(ToastLaunchArgumentsTest)
#include "test_toast_launch_arguments.moc"
