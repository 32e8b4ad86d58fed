// The conversation catching up after a lost connection, against tamiro-devserver: what another
// member posted, edited, deleted and reacted to while the client's socket was down shows after
// the catch-up exactly as the service has it, and the read-back limits drop the stale part.

#include "chat_devserver_fixture.h"

#include "providers/realtime_providers.h"
#include "screens/chat/timeline_model.h"
#include "services/realtime/realtime_service.h"
#include "test_mode.h"

#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>

using namespace tamiro;
using namespace tamiro::testing;

namespace {

constexpr qint64 chatter = 3; // 雑談: everybody is a member

// What the comparison looks at: id, body, edit state and reactions.
QString described(const ChatMessage &m)
{
    QString text = QString::number(m.id()) + u'|' + m.body().value_or(QString()) + u'|' +
                   (m.isEdited() ? u'e' : u'-');
    for (const ReactionSummary &r : m.reactionSummary())
        text += u'|' + r.emoji() + QString::number(r.count());
    return text;
}

QStringList described(const QList<ChatMessage> &messages)
{
    QStringList list;
    for (const ChatMessage &m : messages)
        list << described(m);
    return list;
}

} // namespace

class TestChatCatchUp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_server = startDevServer();
        m_other = std::make_unique<OtherUser>(*m_server, suzuki);
        for (int i = 0; i < 120; ++i)
            post(QStringLiteral("seed %1").arg(i));
    }

    void init()
    {
        m_server->testMode().reset();
        m_log.clear();
    }

    void changesOfTheGapShow()
    {
        auto c = container();
        auto state = open(*c);
        QAbstractItemModelTester tester(state->timeline(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<ChatMessage> held = state->timeline()->messages();
        // Quoted in the composer, and deleted in the gap.
        state->setQuoteTarget(held.at(20).id());
        QVERIFY(state->hasQuoteTarget());

        // The connection goes; meanwhile another member changes the conversation.
        m_server->testMode().dropAllWebSockets();
        const qint64 first = post(QStringLiteral("切断中の投稿 1"));
        const qint64 second = post(QStringLiteral("切断中の投稿 2"));
        await(m_other->api.editMessage(acme, held.at(10).id(), QStringLiteral("直しました")));
        await(m_other->api.deleteMessage(acme, held.at(20).id()));
        await(m_other->api.toggleReaction(acme, held.at(30).id(), QStringLiteral("👍")));
        await(m_other->api.deleteMessage(acme, second));
        QVERIFY2(!state->timeline()->contains(first), "the socket was back too soon");
        m_server->testMode().clearRequests();

        QSignalSpy resets(state->timeline(), &QAbstractItemModel::modelReset);
        QSignalSpy caughtUp(state.get(), &ChatScreenState::caughtUp);
        await(state->catchUpNow());

        // One page reached the held ones; then read up to the newest, as for a live message.
        QCOMPARE(m_server->testMode().requestsTo("/api/mobile/acme/rooms/3/messages", "GET").size(),
                 1);
        QCOMPARE(described(state->timeline()->messages()),
                 described(serverNewest(state->timeline()->rowCount())));
        QVERIFY(!state->timeline()->contains(held.at(20).id()));
        QVERIFY(!state->hasQuoteTarget());
        QVERIFY(!state->timeline()->contains(second));
        QCOMPARE(state->timeline()->messages().first().id(), held.first().id());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(caughtUp.size(), 1);
        QCOMPARE(caughtUp.at(0).at(0).value<QList<qint64>>(), QList<qint64>{first});
        QTRY_COMPARE_WITH_TIMEOUT(lastMarkedRead(), std::optional<qint64>(first), kTimeout);

        // Nothing new: nothing changes and nothing is marked read.
        caughtUp.clear();
        QSignalSpy changed(state->timeline(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(state->timeline(), &QAbstractItemModel::rowsInserted);
        await(state->catchUpNow());
        QCOMPARE(caughtUp.size(), 1);
        QCOMPARE(caughtUp.at(0).at(0).value<QList<qint64>>(), QList<qint64>{});
        QCOMPARE(changed.size(), 0);
        QCOMPARE(inserted.size(), 0);
    }

    // The room opens while people talk: what is said after the page was read shows, and a
    // connection that came back during the load is caught up once the page is in.
    void whatIsSaidWhileTheRoomOpensShows()
    {
        using std::chrono::milliseconds;
        m_server->testMode().delayPath("/api/mobile/acme/rooms/3/messages", milliseconds(1000),
                                       "GET");
        m_server->testMode().delayPath("/api/mobile/acme/rooms/3/read", milliseconds(1500), "POST");
        auto c = container();
        ChatScreenState state(c.get(), fastOptions());
        QSignalSpy caughtUp(&state, &ChatScreenState::caughtUp);
        state.setRoomId(chatter);
        state.start();
        state.catchUp(); // as on a resumed connection, before the page is in
        QCOMPARE(caughtUp.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!state.loading(), kTimeout);
        // The read marker is still on its way; the screen is live already.
        const qint64 id = post(QStringLiteral("開いている間の投稿"));
        QTRY_VERIFY_WITH_TIMEOUT(state.timeline()->contains(id), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(caughtUp.size(), 1, kTimeout);
        QCOMPARE(state.timeline()->messages().last().id(), id);
    }

    void readBackLimits_data()
    {
        QTest::addColumn<int>("olderPages"); // pages loaded before the connection went
        QTest::addColumn<int>("posted");     // messages posted meanwhile
        QTest::addColumn<int>("gapPages");
        QTest::addColumn<int>("rereadPages");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("olderKept"); // the first held message is still there

        QTest::newRow("short gap, everything re-read") << 1 << 10 << 10 << 10 << 110 << true;
        QTest::newRow("held part longer than the re-read") << 1 << 10 << 10 << 1 << 50 << false;
        QTest::newRow("gap longer than its limit") << 0 << 120 << 2 << 10 << 100 << false;
        QTest::newRow("gap of three pages within the limits")
            << 0 << 120 << 10 << 10 << 170 << true;
    }

    void readBackLimits()
    {
        QFETCH(int, olderPages);
        QFETCH(int, posted);
        QFETCH(int, gapPages);
        QFETCH(int, rereadPages);
        QFETCH(int, rows);
        QFETCH(bool, olderKept);

        ChatScreenOptions options = fastOptions();
        options.catchUp = {.gapPages = gapPages, .rereadPages = rereadPages};
        auto c = container();
        auto state = open(*c, options);
        QAbstractItemModelTester tester(state->timeline(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < olderPages; ++i)
            await(state->loadOlderPage());
        const qint64 firstHeld = *state->timeline()->oldestId();

        m_server->testMode().dropAllWebSockets();
        for (int i = 0; i < posted; ++i)
            post(QStringLiteral("切断中 %1").arg(i));
        await(state->catchUpNow());

        QCOMPARE(state->timeline()->rowCount(), rows);
        QCOMPARE(state->timeline()->contains(firstHeld), olderKept);
        QCOMPARE(described(state->timeline()->messages()), described(serverNewest(rows)));
        // What was dropped loads again from the oldest row on.
        QVERIFY(state->hasMore());
        await(state->loadOlderPage());
        QCOMPARE(described(state->timeline()->messages()), described(serverNewest(rows + 50)));
    }

private:
    qint64 post(const QString &body)
    {
        return await(m_other->api.postMessage(acme, chatter, {}, body, std::nullopt)).id();
    }

    // The socket stays down once dropped: the test decides when the catch-up runs.
    std::unique_ptr<ProviderContainer> container()
    {
        RealtimeOptions options;
        options.reconnectDelay = std::chrono::minutes(10);
        return signedInContainer(*m_server, sato, acme,
                                 {realtimeOptionsProvider.overrideWithValue(options)});
    }

    std::unique_ptr<ChatScreenState> open(ProviderContainer &c,
                                          ChatScreenOptions options = fastOptions())
    {
        auto state = std::make_unique<ChatScreenState>(&c, options);
        state->setRoomId(chatter);
        state->start();
        // Live from here on: what the socket misses after a drop is the catch-up's.
        const QString line = QStringLiteral("[Realtime] subscribed: private-room.3");
        [&] { QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(line) && !state->loading(), kTimeout); }();
        m_log.clear();
        return state;
    }

    // The room's newest `count` messages as the service has them, oldest first.
    QList<ChatMessage> serverNewest(int count)
    {
        QList<ChatMessage> all;
        std::optional<qint64> before;
        while (all.size() < count) {
            const MessagePage page = await(m_other->api.fetchMessages(acme, chatter, before));
            all = page.messages() + all;
            if (!page.hasMore() || page.messages().isEmpty())
                break;
            before = page.messages().first().id();
        }
        return all.mid(std::max<qsizetype>(0, all.size() - count));
    }

    std::optional<qint64> lastMarkedRead() const
    {
        const auto reads = m_server->testMode().requestsTo("/api/mobile/acme/rooms/3/read", "POST");
        if (reads.isEmpty())
            return std::nullopt;
        return QJsonDocument::fromJson(reads.last().body)
            .object()
            .value("last_read_message_id")
            .toInteger();
    }

    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<OtherUser> m_other;
    LogCapture m_log;
};

TAMIRO_TEST_MAIN_GUI(TestChatCatchUp)
#include "test_chat_catch_up.moc"
