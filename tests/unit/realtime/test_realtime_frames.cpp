// Wire helpers of the realtime client: ordered frames, lenient frame and user-id readers, the
// socket address and device ids.

#include "memory_secure_store.h"
#include "services/api_client.h"
#include "services/realtime/realtime_frames.h"
#include "services/realtime/realtime_service.h"
#include "services/token_storage.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace tamiro;
using namespace tamiro::realtime_detail;

// Checks the realtime client's text helpers without opening a connection. Slots ending in _data
// fill a table, and Qt Test runs the slot of the same name once for each row, so column names and
// types must match the QFETCH calls. One group builds frames with orderedObject and reads them
// back with decodeFrame, taking decodeFrameFully as the reference for the outcome. The remaining
// slots cover user ids, the socket address and device ids, and the last two build a
// RealtimeService over an in-memory token store.
class TestRealtimeFrames : public QObject {
    Q_OBJECT
private slots:
    // QJsonObject sorts its members by name, which would put "auth" before "channel", so the
    // expected bytes can only come from a writer that keeps the order of the list.
    void orderedObjectKeepsMemberOrder()
    {
        const RawJson data = orderedObject(
            {{QStringLiteral("channel"), QStringLiteral("presence-online")},
             {QStringLiteral("auth"), QStringLiteral("k:sig")},
             {QStringLiteral("channel_data"), QStringLiteral("{\"user_id\":\"1\"}")}});
        // The inner RawJson goes in as an object without quotes. The QString channel_data is text,
        // so its quotes come out escaped although it also holds JSON.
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

    // Every row uses event "e" and channel "c", so only the form of "data" varies. Just an object,
    // sent directly or as JSON text, gives a filled map; the other forms give an empty one and
    // still a valid frame.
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
        // The text is valid JSON but holds an array, so parsing alone is not enough to fill the
        // map.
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
        // The result is an optional and must be checked before the -> below. A form of "data" that
        // cannot be used as a map must not make the whole frame disappear.
        QVERIFY(frame);
        QCOMPARE(frame->event, QStringLiteral("e"));
        QCOMPARE(frame->channel, QStringLiteral("c"));
        QCOMPARE(frame->data.map(), data);
    }

    void decodeFrameRejectsWhatIsNotAnObject()
    {
        // There are two kinds of refusal: input that is not JSON, the empty one included, throws,
        // while valid JSON that is not an object returns an empty optional. Callers have to handle
        // both.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, decodeFrame("not json"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, decodeFrame(""));
        QVERIFY(!decodeFrame("[1,2,3]"));
        // Names that are not text are converted to text; absent ones are empty.
        const auto frame = decodeFrame("{\"event\":5,\"channel\":null}");
        QVERIFY(frame);
        QCOMPARE(frame->event, QStringLiteral("5"));
        QCOMPARE(frame->channel, QStringLiteral("null"));
        // An empty object is still a frame, so the dereference is allowed. QString() compares
        // equal to "", so this holds for a null and for an empty name.
        QCOMPARE(decodeFrame("{}")->event, QString());
    }

    // decodeFrame reads the usual frame in one pass and leaves the rest to the full decoder;
    // whichever way a frame goes, the outcome must be the one the full decoder gives.
    void quickAndFullDecodingAgree_data()
    {
        QTest::addColumn<QByteArray>("raw");
        // The data is inserted as written, without quotes, so a row can give an object, a number
        // or, through text below, a string.
        const auto frame = [](const QByteArray &data) {
            return QByteArray(R"({"event":"message.sent","channel":"private-room.1","data":)") +
                   data + '}';
        };
        // A JSON string holding `inner`, written with ' for each escaped quote.
        const auto text = [](const char *inner) {
            // Turns {'a':1} into "{\"a\":1}" with the outer quotes. Backslashes stay as they are,
            // so in a row \n is undone by the outer string, while \\n reaches the inner JSON as \n
            // and is undone there.
            return "\"" + QByteArray(inner).replace('\'', "\\\"") + "\"";
        };
        QTest::newRow("usual event")
            << frame(text(R"({'room_id':1,'message':{'id':5,'body':'\u4f1a\u8b70 \\'B\\'\\n'}})"));
        QTest::newRow("raw UTF-8 in data text") << frame(text("{'body':'会議室 🙏'}"));
        QTest::newRow("surrogate pair escape") << frame(text(R"({'e':'\ud83d\ude4f'})"));
        QTest::newRow("escaped surrogate pair inside the inner text")
            << frame(text(R"({'e':'\\ud83d\\ude4f'})"));
        // Half a pair is no character. The row names no expected result; it only requires both
        // decoders to treat it alike.
        QTest::newRow("lone high surrogate") << frame(text(R"({'e':'\ud83d'})"));
        QTest::newRow("lone low surrogate") << frame(text(R"({'e':'\ude4f x'})"));
        QTest::newRow("high surrogate then escaped backslash")
            << frame(text(R"({'e':'\ud83d\\u0041'})"));
        QTest::newRow("nul escape") << frame(text(R"({'e':'a\u0000b'})"));
        QTest::newRow("long plain runs between escapes")
            << frame(text(R"({'e':'abcdefghijklmnopqrstuvwxyz\\n0123456789abcdef\u00e9'})"));
        // The \n stands after the inner closing brace, where it is mere white space to the inner
        // JSON, and directly before the quote that ends the outer string.
        QTest::newRow("escape as the last character")
            << frame(text(R"({'abcdefghijklmnop':'abcdefghijklmnop'}\n)"));
        QTest::newRow("all short escapes") << frame(text(R"({'e':'\b\f\n\r\t\/\\\\'})"));
        QTest::newRow("data object") << frame(R"({"a":[1,2.5,-0,true,false,null],"b":{}})");
        QTest::newRow("data text of array") << frame(text("[1]"));
        QTest::newRow("data text that is not JSON") << frame(text("{oops"));
        QTest::newRow("data empty text") << frame(text(""));
        QTest::newRow("data number") << frame("12");
        // The number is beyond the range of a double, which ends near 1.8e308, so the outcome
        // depends on how overflow is treated and must be the same on both ways.
        QTest::newRow("data exponent") << frame("1e999");
        QTest::newRow("data null") << frame("null");
        QTest::newRow("data array") << frame(R"([{"a":1}])");
        // Uses all four white space characters JSON allows, around the tokens and also inside the
        // inner text.
        QTest::newRow("spaces everywhere")
            << QByteArray(" \r\n{ \"event\" : \"e\" ,\t\"channel\" : \"c\" , \"data\" : "
                          "\"{\\\"a\\\" : 1}\" } \n");
        QTest::newRow("members in another order and extra ones")
            << QByteArray(R"({"data":{"a":1},"user_id":"7","channel":"c","x":[[]],"event":"e"})");
        // With two "event" members the decoders must agree on which one counts, both in the event
        // field and in root().
        QTest::newRow("repeated event")
            << QByteArray(R"({"event":"a","channel":"c","event":"b","data":{}})");
        QTest::newRow("escaped member name")
            << QByteArray(R"({"\u0065vent":"e","channel":"c","data":{}})");
        QTest::newRow("escaped channel") << QByteArray(R"({"event":"e","channel":"c\u002e1"})");
        QTest::newRow("number event") << QByteArray(R"({"event":5,"channel":null})");
        QTest::newRow("non-ASCII names") << QByteArray("{\"event\":\"é\",\"channel\":\"部屋\"}");
        QTest::newRow("deep nesting") << QByteArray("{\"event\":\"e\",\"channel\":\"c\",\"x\":") +
                                             QByteArray(100, '[') + QByteArray(100, ']') + "}";
        QTest::newRow("empty object") << QByteArray("{}");
        // Valid JSON but no object: both decoders return an empty optional here, without throwing.
        QTest::newRow("array") << QByteArray("[1,2]");
        // Frames the full decoder refuses: both throw.
        QTest::newRow("trailing garbage") << QByteArray(R"({"event":"e"} x)");
        QTest::newRow("trailing comma") << QByteArray(R"({"event":"e",})");
        QTest::newRow("leading zero") << QByteArray(R"({"event":"e","n":01})");
        QTest::newRow("control character in text") << QByteArray("{\"event\":\"a\tb\"}");
        QTest::newRow("bad escape") << QByteArray(R"({"event":"e","x":"\q"})");
        QTest::newRow("short unicode escape") << QByteArray(R"({"event":"e","x":"\u12"})");
        // C3 announces a two-byte character, but 28 is "(" and not a continuation byte.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"event\":\"\xC3\x28\"}");
        // C0 AF spells "/" in two bytes where one is enough, a form UTF-8 forbids. E0 80 AF
        // further down does the same in three.
        QTest::newRow("overlong UTF-8") << QByteArray("{\"event\":\"\xC0\xAF\"}");
        QTest::newRow("invalid UTF-8 after a long ASCII run")
            << QByteArray("{\"event\":\"abcdefghijklmnopqrstuvwx\xC3\x28yz\"}");
        // E3 81 begins a three-byte character, and the closing quote stands where the third byte
        // belongs.
        QTest::newRow("invalid UTF-8 in the last bytes")
            << QByteArray("{\"event\":\"abcdefghijklmnopqrstuvwxyz\xE3\x81\"}");
        // ED A0 80 would be U+D800, a surrogate, which has no valid UTF-8 form.
        QTest::newRow("UTF-8 surrogate") << QByteArray("{\"event\":\"\xED\xA0\x80\"}");
        QTest::newRow("overlong three bytes") << QByteArray("{\"event\":\"\xE0\x80\xAF\"}");
        QTest::newRow("three bytes, bad last byte") << QByteArray("{\"event\":\"\xE3\x81\x28\"}");
        QTest::newRow("three bytes cut by the quote") << QByteArray("{\"event\":\"\xE3\x81\"}");
        // EE 80 80 is U+E000, the first code point after the surrogates and well-formed UTF-8, so
        // a check that rejects ED A0 must not reach this far.
        QTest::newRow("private use") << QByteArray("{\"event\":\"\xEE\x80\x80\"}");
        QTest::newRow("noncharacter U+FDD0") << QByteArray("{\"event\":\"\xEF\xB7\x90\"}");
        QTest::newRow("noncharacter U+FFFE") << QByteArray("{\"event\":\"\xEF\xBF\xBE\"}");
        QTest::newRow("fullwidth and kanji") << QByteArray("{\"event\":\"\xEF\xBC\x81\xE4\xBC\x9A\"}");
        QTest::newRow("invalid UTF-8 in a member name")
            << QByteArray("{\"event\":\"e\",\"x\xC3\x28\":1}");
        // F4 90 80 80 would be U+110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF") << QByteArray("{\"event\":\"\xF4\x90\x80\x80\"}");
        QTest::newRow("cut off") << QByteArray("{\"event\":\"e\",\"data\":\"{\\\"a");
        QTest::newRow("empty") << QByteArray();
    }
    void quickAndFullDecodingAgree()
    {
        QFETCH(QByteArray, raw);
        std::optional<IncomingFrame> full;
        // A flag of its own is needed, because an empty optional already means that the JSON was
        // not an object.
        bool fullThrew = false;
        try {
            full = decodeFrameFully(raw);
        } catch (const std::runtime_error &) {
            fullThrew = true;
        }
        // When the reference throws there is no frame to compare, so the only thing left to check
        // is that decodeFrame throws the same type.
        if (fullThrew) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, decodeFrame(raw));
            return;
        }
        const std::optional<IncomingFrame> quick = decodeFrame(raw);
        QCOMPARE(quick.has_value(), full.has_value());
        // Both are empty at this point, and the comparisons below would dereference them.
        if (!full)
            return;
        QCOMPARE(quick->event, full->event);
        QCOMPARE(quick->channel, full->channel);
        QCOMPARE(quick->data.map(), full->data.map());
        // Compares the whole object too, so extra members and the original form of "data" must
        // also match.
        QCOMPARE(quick->root(), full->root());
    }

    void readsDataSentAsText()
    {
        // The inner text's escapes are undone once: the data is the object the server sent.
        const QJsonObject sent{{QStringLiteral("body"), QStringLiteral("\"引用\"\n\\ 🙏")},
                               {QStringLiteral("id"), 5}};
        // Escapes for the first time. Passing the result on as a QString makes orderedObject
        // escape it again, so the quote in the body is \" in inner and \\\" in raw.
        const QByteArray inner = QJsonDocument(sent).toJson(QJsonDocument::Compact);
        const QByteArray raw = orderedObject({{QStringLiteral("event"), QStringLiteral("e")},
                                              {QStringLiteral("channel"), QStringLiteral("c")},
                                              {QStringLiteral("data"), QString::fromUtf8(inner)}})
                                   .text;
        const auto frame = decodeFrame(raw);
        QVERIFY(frame);
        QCOMPARE(frame->data.map(), sent);
        // root() still shows "data" as the text that was sent, although map() gives the parsed
        // object.
        QCOMPARE(frame->root().value(QStringLiteral("data")).toString(), QString::fromUtf8(inner));
    }

    void readsUserIds_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("expected"); // -1: absent
        QTest::newRow("number") << QJsonValue(42) << qint64(42);
        QTest::newRow("text") << QJsonValue(QStringLiteral("42")) << qint64(42);
        // Does not fit in 32 bits but lies below 2^53, so a JSON double holds it exactly.
        QTest::newRow("big number") << QJsonValue(qint64(9007199254740)) << qint64(9007199254740);
        // A fraction is refused and not cut down to 4. Likewise true below is not read as 1.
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
        // The key in this path must equal the realtimeAppKey set in the test slot.
        const QString tail =
            QStringLiteral("/app/7dc799a9b39fa73dfa8c9d3fe6f2ddaf?protocol=7&client="
                           "tamiro-desktop&version=1.0.0&flash=false");
        QTest::newRow("https gives wss on 443")
            << QUrl(QStringLiteral("https://chat.example.jp"))
            << QStringLiteral("wss://chat.example.jp:443") + tail;
        // For https the origin gives only the host: 8443 is dropped and 443 is written out. The
        // plain http row below keeps 8787.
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
        // The app key is overwritten after taking the build's settings, so the expected address
        // does not depend on the key of the build.
        DeploymentSettings settings = DeploymentSettings::fromBuild().withOrigin(origin);
        settings.realtimeAppKey = QStringLiteral("7dc799a9b39fa73dfa8c9d3fe6f2ddaf");
        TokenStorage tokens(std::make_unique<testing::MemorySecureStore>());
        ApiClient api(settings, tokens);
        // Locals are destroyed in reverse order, so the service goes before the client and the
        // token storage it was given.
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
        // generateDeviceId gives a new value on each call, as checked above, yet two services
        // without options share one id. The default is therefore not drawn anew per service.
        RealtimeService b(api, tokens, settings);
        QVERIFY(hex32.match(a.myDeviceId()).hasMatch());
        QCOMPARE(a.myDeviceId(), b.myDeviceId());
        RealtimeOptions options;
        // An id given in the options takes the place of the shared one.
        options.deviceId = first;
        RealtimeService c(api, tokens, settings, options);
        QCOMPARE(c.myDeviceId(), first);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it; the include must follow the file's name.
TAMIRO_TEST_MAIN_CORE(TestRealtimeFrames)
#include "test_realtime_frames.moc"
