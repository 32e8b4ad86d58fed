/*
 * Checks how webhook records are read from JSON by turning each record into one line of text and
 * comparing that line with the expected one. The readers are lenient about nearly everything:
 * numeric text works as an id, simple values become text, and unusable values leave a field empty.
 * Only an id that cannot be read makes fromJson throw, which the second table covers.
 */
#include "json_literal.h"
#include "models/json_read_error.h"
#include "models/webhook.h"
#include "test_main.h"

using namespace tamiro;

namespace {

// Writes an absent value as a word, so that no room and room 0 look different in the summary.
QString shown(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("none");
}

QString shown(const std::optional<QDateTime> &value)
{
    if (!value)
        return QStringLiteral("none");
    // The suffix exposes a time that was read correctly but left in UTC: the clock digits alone
    // would not tell whether the conversion to local time was made.
    return value->toString(Qt::ISODate) + (value->timeSpec() == Qt::LocalTime ? " local" : "");
}

// Every field of a webhook on one line, so that a table row states all of them.
QString summary(const Webhook &hook)
{
    // The order and the punctuation here are part of every expected text in the table below. Texts
    // are quoted so that an empty one still shows.
    return QStringList{QStringLiteral("id ") + QString::number(hook.id()),
                       QStringLiteral("room ") + shown(hook.chatRoomId()),
                       QStringLiteral("name \"") + hook.name() + QLatin1Char('"'),
                       QStringLiteral("url \"") + hook.url() + QLatin1Char('"'),
                       QStringLiteral("by \"") + hook.createdBy() + QLatin1Char('"'),
                       QStringLiteral("made ") + shown(hook.createdAt()),
                       QStringLiteral("used ") + shown(hook.lastUsedAt())}
        .join(QStringLiteral(", "));
}

} // namespace

class TestWebhookRecords : public QObject {
    Q_OBJECT
private slots:
    void fields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        // The times show the conversion: 00:30 UTC becomes 09:30 local. The row therefore needs
        // the process to run in a zone nine hours ahead of UTC.
        QTest::newRow("every field, as the service sends them")
            << QByteArray(R"({"id": 4, "chat_room_id": 2, "name": "Jenkins",
                "url": "http:\/\/127.0.0.1:8080\/hooks\/abc123", "created_by": "佐藤 陽菜",
                "created_at": "2026-12-14T00:30:00Z", "last_used_at": "2026-12-15T01:00:00Z"})")
            << "id 4, room 2, name \"Jenkins\", url \"http://127.0.0.1:8080/hooks/abc123\", "
               "by \"佐藤 陽菜\", made 2026-12-14T09:30:00 local, used 2026-12-15T10:00:00 local";
        QTest::newRow("only an id")
            << QByteArray(R"({"id": 4})")
            << R"(id 4, room none, name "", url "", by "", made none, used none)";
        QTest::newRow("never used")
            << QByteArray(R"({"id": 4, "last_used_at": null})")
            << R"(id 4, room none, name "", url "", by "", made none, used none)";
        // Neither text that is no date nor a bare number is taken as a time; both read as none and
        // the record survives.
        QTest::newRow("times that are not dates")
            << QByteArray(R"({"id": 4, "created_at": "先週", "last_used_at": 1797208200})")
            << R"(id 4, room none, name "", url "", by "", made none, used none)";
        QTest::newRow("id as a whole float")
            << QByteArray(R"({"id": 4.0})")
            << R"(id 4, room none, name "", url "", by "", made none, used none)";
        // Ids given as text are accepted here, unlike in ChatTask, where the same input throws.
        QTest::newRow("ids as texts")
            << QByteArray(R"({"id": "4", "chat_room_id": "2"})")
            << R"(id 4, room 2, name "", url "", by "", made none, used none)";
        // Simple values are turned into text: 2026 becomes "2026" and true becomes "true".
        QTest::newRow("numbers and flags are shown as text")
            << QByteArray(R"({"id": 4, "name": 2026, "url": 1.5, "created_by": true})")
            << R"(id 4, room none, name "2026", url "1.5", by "true", made none, used none)";
        // A list is not searched for a usable element, so a name sent as a list with one text in
        // it still comes out empty.
        QTest::newRow("lists, maps and null show nothing")
            << QByteArray(R"({"id": 4, "name": ["CI"], "url": null, "created_by": {"id": 1}})")
            << R"(id 4, room none, name "", url "", by "", made none, used none)";
    }
    void fields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(summary(Webhook::fromJson(jsonObject(json))), expected);
    }

    // Without an id a webhook can be neither shown for deletion nor deleted.
    void unreadableId_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("missing") << QByteArray(R"({"name": "CI"})");
        QTest::newRow("null") << QByteArray(R"({"id": null})");
        QTest::newRow("not a number") << QByteArray(R"({"id": "CI"})");
        QTest::newRow("a list") << QByteArray(R"({"id": [4]})");
    }
    void unreadableId()
    {
        QFETCH(QByteArray, json);
        const QJsonObject object = jsonObject(json);
        // The four inputs share one message, so an absent id cannot be told from a malformed one
        // by the error text.
        QCOMPARE(failureOf([&] { Webhook::fromJson(object); }),
                 QStringLiteral("Webhook.id: expected an integer"));
    }
};

TAMIRO_TEST_MAIN_CORE(TestWebhookRecords)
#include "test_webhook_records.moc"
