// Wire helpers of the realtime client: ordered frames, lenient frame and user-id readers, the
// socket address and device ids.

#include "memory_secure_store.h"
#include "services/api_client.h"
#include "services/realtime/realtime_frames.h"
#include "services/realtime/realtime_service.h"
#include "services/token_storage.h"
#include "test_main.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace tamiro;
using namespace tamiro::realtime_detail;

class TestRealtimeFrames : public QObject {
    Q_OBJECT
private slots:
    void orderedObjectKeepsMemberOrder()
    {
        const RawJson data = orderedObject(
            {{QStringLiteral("channel"), QStringLiteral("presence-online")},
             {QStringLiteral("auth"), QStringLiteral("k:sig")},
             {QStringLiteral("channel_data"), QStringLiteral("{\"user_id\":\"1\"}")}});
        const RawJson frame =
            orderedObject({{QStringLiteral("event"), QStringLiteral("pusher:subscribe")},
                           {QStringLiteral("data"), data}});
        QCOMPARE(
            frame.text,
            QByteArray("{\"event\":\"pusher:subscribe\",\"data\":{\"channel\":\"presence-online\","
                       "\"auth\":\"k:sig\",\"channel_data\":\"{\\\"user_id\\\":\\\"1\\\"}\"}}"));
        QCOMPARE(orderedObject({}).text, QByteArray("{}"));
        QCOMPARE(orderedObject({{QStringLiteral("user_id"), QJsonValue(qint64(42))},
                                {QStringLiteral("away"), true}})
                     .text,
                 QByteArray("{\"user_id\":42,\"away\":true}"));
    }

    void decodesDataMap_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QJsonObject>("data");
        const QJsonObject one{{QStringLiteral("a"), 1}};
        QTest::newRow("object") << QByteArray(
                                       "{\"event\":\"e\",\"channel\":\"c\",\"data\":{\"a\":1}}")
                                << one;
        QTest::newRow("json text of object")
            << QByteArray("{\"event\":\"e\",\"channel\":\"c\",\"data\":\"{\\\"a\\\":1}\"}") << one;
        QTest::newRow("json text of array")
            << QByteArray("{\"event\":\"e\",\"channel\":\"c\",\"data\":\"[1,2]\"}")
            << QJsonObject();
        QTest::newRow("text that is not json")
            << QByteArray("{\"event\":\"e\",\"channel\":\"c\",\"data\":\"hello\"}")
            << QJsonObject();
        QTest::newRow("empty text")
            << QByteArray("{\"event\":\"e\",\"channel\":\"c\",\"data\":\"\"}") << QJsonObject();
        QTest::newRow("number") << QByteArray("{\"event\":\"e\",\"channel\":\"c\",\"data\":5}")
                                << QJsonObject();
        QTest::newRow("array") << QByteArray(
                                      "{\"event\":\"e\",\"channel\":\"c\",\"data\":[{\"a\":1}]}")
                               << QJsonObject();
        QTest::newRow("null") << QByteArray("{\"event\":\"e\",\"channel\":\"c\",\"data\":null}")
                              << QJsonObject();
        QTest::newRow("absent") << QByteArray("{\"event\":\"e\",\"channel\":\"c\"}")
                                << QJsonObject();
    }
    void decodesDataMap()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QJsonObject, data);
        const auto frame = decodeFrame(raw);
        QVERIFY(frame);
        QCOMPARE(frame->event, QStringLiteral("e"));
        QCOMPARE(frame->channel, QStringLiteral("c"));
        QCOMPARE(frame->data, data);
    }

    void decodeFrameRejectsWhatIsNotAnObject()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, decodeFrame("not json"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, decodeFrame(""));
        QVERIFY(!decodeFrame("[1,2,3]"));
        // Names that are not text are converted to text; absent ones are empty.
        const auto frame = decodeFrame("{\"event\":5,\"channel\":null}");
        QVERIFY(frame);
        QCOMPARE(frame->event, QStringLiteral("5"));
        QCOMPARE(frame->channel, QStringLiteral("null"));
        QCOMPARE(decodeFrame("{}")->event, QString());
    }

    void readsUserIds_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("expected"); // -1: absent
        QTest::newRow("number") << QJsonValue(42) << qint64(42);
        QTest::newRow("text") << QJsonValue(QStringLiteral("42")) << qint64(42);
        QTest::newRow("big number") << QJsonValue(qint64(9007199254740)) << qint64(9007199254740);
        QTest::newRow("fraction") << QJsonValue(4.5) << qint64(-1);
        QTest::newRow("word") << QJsonValue(QStringLiteral("abc")) << qint64(-1);
        QTest::newRow("empty text") << QJsonValue(QString()) << qint64(-1);
        QTest::newRow("bool") << QJsonValue(true) << qint64(-1);
        QTest::newRow("null") << QJsonValue() << qint64(-1);
        QTest::newRow("object") << QJsonValue(QJsonObject{{QStringLiteral("id"), 1}}) << qint64(-1);
    }
    void readsUserIds()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, expected);
        const std::optional<qint64> id = readUserId(value);
        if (expected < 0)
            QVERIFY(!id);
        else
            QCOMPARE(id, std::optional<qint64>(expected));
    }

    void socketAddressFollowsServiceOrigin_data()
    {
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<QString>("expected");
        const QString tail =
            QStringLiteral("/app/7d3f2a9c4b1e8f6a0c5d2e9b7a4f1c8e?protocol=7&client="
                           "tamiro-desktop&version=1.0.0&flash=false");
        QTest::newRow("https gives wss on 443")
            << QUrl(QStringLiteral("https://chat.example.jp"))
            << QStringLiteral("wss://chat.example.jp:443") + tail;
        QTest::newRow("https with another port still 443")
            << QUrl(QStringLiteral("https://chat.example.jp:8443"))
            << QStringLiteral("wss://chat.example.jp:443") + tail;
        QTest::newRow("loopback http keeps its port")
            << QUrl(QStringLiteral("http://127.0.0.1:8787"))
            << QStringLiteral("ws://127.0.0.1:8787") + tail;
    }
    void socketAddressFollowsServiceOrigin()
    {
        QFETCH(QUrl, origin);
        QFETCH(QString, expected);
        DeploymentSettings settings = DeploymentSettings::fromBuild().withOrigin(origin);
        settings.realtimeAppKey = QStringLiteral("7d3f2a9c4b1e8f6a0c5d2e9b7a4f1c8e");
        TokenStorage tokens(std::make_unique<testing::MemorySecureStore>());
        ApiClient api(settings, tokens);
        RealtimeService service(api, tokens, settings);
        QCOMPARE(service.wsUrl().toString(QUrl::FullyEncoded), expected);
        // Creating the service does not connect.
        QVERIFY(!service.isConnected());
        QVERIFY(service.subscribedChannels().isEmpty());
    }

    void deviceIdIsRandomHexFixedPerInstance()
    {
        const DeploymentSettings settings = DeploymentSettings::fromBuild();
        TokenStorage tokens(std::make_unique<testing::MemorySecureStore>());
        ApiClient api(settings, tokens);
        static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
        const QString first = RealtimeService::generateDeviceId();
        QVERIFY(hex32.match(first).hasMatch());
        QVERIFY(first != RealtimeService::generateDeviceId());

        // One device per start of the application: a client of a later sign-in keeps the id.
        RealtimeService a(api, tokens, settings);
        RealtimeService b(api, tokens, settings);
        QVERIFY(hex32.match(a.myDeviceId()).hasMatch());
        QCOMPARE(a.myDeviceId(), b.myDeviceId());
        RealtimeOptions options;
        options.deviceId = first;
        RealtimeService c(api, tokens, settings, options);
        QCOMPARE(c.myDeviceId(), first);
    }
};

TAMIRO_TEST_MAIN_CORE(TestRealtimeFrames)
#include "test_realtime_frames.moc"
