// A page read straight from the bytes (MessagePage::fromJsonBytes) against the same text
// decoded by QJsonDocument and read by MessagePage::fromJson: the same records or the same
// error, malformed text refused, and text only QJsonDocument accepts read as it reads it.

#include "json_literal.h"
#include "models/json_reader.h"
#include "models/message_page.h"
#include "test_page_bytes_rows.h"

#include <QFile>

using namespace tamiro;

namespace {

// What reading the text gives, in one comparable form: the error text, "not a map" for text
// that does not decode to a map, or the page.
struct Outcome {
    QString failure;
    MessagePage page;
    friend bool operator==(const Outcome &, const Outcome &) = default;
};

const QString kNotAMap = QStringLiteral("not a map");

// Decoded as ApiClient decodes a JSON answer (inside a list, so that a scalar decodes too).
Outcome viaDecodedDocument(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonArray decoded = QJsonDocument::fromJson("[" + text + "]", &error).array();
    if (error.error != QJsonParseError::NoError || decoded.size() != 1 ||
        !decoded.first().isObject())
        return {kNotAMap, {}};
    try {
        return {{}, MessagePage::fromJson(decoded.first().toObject())};
    } catch (const std::exception &failure) {
        return {QString::fromUtf8(failure.what()), {}};
    }
}

Outcome viaBytes(const QByteArray &text)
{
    try {
        const std::optional<MessagePage> page = MessagePage::fromJsonBytes(text);
        if (!page)
            return {kNotAMap, {}};
        return {{}, *page};
    } catch (const std::exception &failure) {
        return {QString::fromUtf8(failure.what()), {}};
    }
}

} // namespace

class TestPageBytes : public QObject {
    Q_OBJECT

private slots:
    void sameAsDecoded_data()
    {
        QTest::addColumn<QByteArray>("text");
        for (const PageRow &row : sameAsDecodedRows())
            QTest::newRow(row.name) << row.text;
        QTest::newRow("fixture cut short") << fixture().left(fixture().size() / 2);
        QTest::newRow("fixture") << fixture();
        QTest::newRow("nested 1023 deep (the limit)") << nested(1023);
        QTest::newRow("nested 1024 deep") << nested(1024);
    }

    void sameAsDecoded()
    {
        QFETCH(QByteArray, text);
        const Outcome expected = viaDecodedDocument(text);
        const Outcome actual = viaBytes(text);
        QCOMPARE(actual.failure, expected.failure);
        QCOMPARE(actual.page.messages().size(), expected.page.messages().size());
        for (qsizetype i = 0; i < expected.page.messages().size(); ++i) {
            const ChatMessage &got = actual.page.messages().at(i);
            const ChatMessage &want = expected.page.messages().at(i);
            QVERIFY2(
                got == want,
                qPrintable(
                    QStringLiteral("message %1 (id %2 / %3)").arg(i).arg(got.id()).arg(want.id())));
        }
        QVERIFY(actual == expected);
    }

    // Text QJsonDocument lets through but JSON does not allow: the strict reader refuses it,
    // and the page still loads exactly as the decoded one (one message with a lone surrogate
    // must not fail the whole conversation).
    void decoderOnlyTextLoadsAsBefore_data()
    {
        QTest::addColumn<QByteArray>("text");
        for (const PageRow &row : strictOnlyRows())
            QTest::newRow(row.name) << row.text;
    }

    void decoderOnlyTextLoadsAsBefore()
    {
        QFETCH(QByteArray, text);
        QVERIFY(QJsonDocument::fromJson("[" + text + "]").isArray()); // what the row is about
        JsonReader strict(text);
        QVERIFY_THROWS_EXCEPTION(JsonSyntaxError, {
            strict.skipValue();
            strict.finish();
        });
        const Outcome expected = viaDecodedDocument(text);
        QCOMPARE(viaBytes(text).failure, expected.failure);
        QVERIFY(viaBytes(text).page == expected.page);
    }

    // The reader's values against the decoder's, type for type.
    void valuesAsDecoded_data()
    {
        QTest::addColumn<QByteArray>("text");
        for (const char *value : {"0",
                                  "-0",
                                  "7",
                                  "-7",
                                  "9007199254740993",
                                  "9223372036854775807",
                                  "-9223372036854775808",
                                  "9223372036854775808",
                                  "-9223372036854775809",
                                  "0.1",
                                  "2.5",
                                  "1e3",
                                  "1E-3",
                                  "-1.5e+2",
                                  "42.000",
                                  "1.7976931348623157e308",
                                  "4.9e-324",
                                  "123456789.123456789",
                                  "true",
                                  "false",
                                  "null",
                                  "\"\"",
                                  "\"a\\u0000b\"",
                                  "\"\xF0\x9F\x98\x80\"",
                                  "\"\\uD83D\\uDE00\"",
                                  // text of every UTF-8 length, in runs of ASCII longer
                                  // and shorter than a word, escaped and not
                                  "\"caf\xC3\xA9 na\xC3\xAFve\"",
                                  "\"meeting at 10:00 \xE4\xBC\x9A\xE8\xAD\xB0\xE5\xAE\xA4 B, "
                                  "room 12345678\"",
                                  "\"\xEF\xBB\xBF" "bom \xE0\xA4\x85 \xED\x9F\xBF \xEF\xBD\xA1\"",
                                  "\"a\xEF\xBB\xBF" "b\"",
                                  "\"\\uFEFFx\"",
                                  "{\"\xEF\xBB\xBF" "k\":1,\"\\uFEFFk\":2}",
                                  "\"\xF4\x8F\xBF\xBD and \xF0\x9F\x91\x8D 3 abcdefghij\"",
                                  "\"line\\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E then ascii\"",
                                  "{\"\xE5\x90\x8D\xE5\x89\x8D\":\"\xE9\x88\xB4\xE6\x9C\xA8\"}",
                                  "[]",
                                  "{}",
                                  "[1,[2,[3]],{\"a\":{\"b\":[]}}]",
                                  "{\"b\":1,\"a\":2,\"b\":3}"})
            QTest::newRow(value) << QByteArray(value);
    }

    void valuesAsDecoded()
    {
        QFETCH(QByteArray, text);
        const QJsonValue expected = jsonValue(text);
        JsonReader reader(text);
        const QJsonValue actual = reader.readValue();
        reader.finish();
        QCOMPARE(actual.type(), expected.type());
        QCOMPARE(isJsonInteger(actual), isJsonInteger(expected));
        QCOMPARE(actual, expected);
        if (expected.isDouble())
            QCOMPARE(actual.toDouble(), expected.toDouble());
    }

    void syntaxErrorSaysWhere()
    {
        JsonReader reader("{\"a\": [1, 2,, 3]}");
        try {
            reader.skipValue();
            QFAIL("accepted a missing element");
        } catch (const JsonSyntaxError &error) {
            QCOMPARE(error.offset(), qsizetype(12));
        }
    }

private:
    static QByteArray fixture()
    {
        QFile file(QStringLiteral(TAMIRO_TEST_DATA_DIR "/messages_page_50.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot open the fixture page");
        return file.readAll();
    }

    // A page whose one unknown member holds lists `depth` deep, the page's map included.
    static QByteArray nested(int depth)
    {
        const int lists = depth - 1;
        return "{\"x\":" + QByteArray(lists, '[') + QByteArray(lists, ']') + "}";
    }
};

QTEST_GUILESS_MAIN(TestPageBytes)
#include "test_page_bytes.moc"
