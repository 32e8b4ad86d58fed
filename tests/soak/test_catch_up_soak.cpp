// Soak: the client stays signed in with a conversation open while another member posts, edits,
// deletes and reacts at a steady rate; the devserver (on a file database) is killed with SIGKILL
// and started again on the same port and file at random moments, and, separately, the client's
// connections are cut without the server noticing. At the end the open conversation equals the
// service's message list (ids, bodies, edit state, reactions) with no id twice, and the sidebar's
// unread counts equal the service's. Prints the reconnects, the time from the server being back
// to the conversation being caught up (p50, p99; it includes the fixed 5 s wait before a
// reconnect), the client's own share of it (connection confirmed -> caught up) and the messages
// checked.
//
// The short form runs from the test suite; TAMIRO_SOAK_ROUNDS=<kills> runs a longer one by hand.

#include "cutting_proxy.h"
#include "fake_sign_in_browser.h"
#include "memory_preferences.h"
#include "memory_secure_store.h"
#include "task_wait.h"

#include "models/message_page.h"
#include "models/room.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "routing/router_provider.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/message_composer_state.h"
#include "screens/chat/timeline_model.h"
#include "services/api_client.h"
#include "services/mobile_api_service.h"
#include "services/realtime/realtime_service.h"
#include "services/token_storage.h"
#include "shell/shell_session_state.h"

#include "test_main.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tamiro;
using namespace tamiro::testing;

namespace {

constexpr qint64 devTeam = 2; // 開発チーム: 佐藤 and 鈴木 are members
constexpr qint64 announcements = 1;
constexpr qint64 suzukiDm = 5;
const QString acmeCode = QStringLiteral("acme");
constexpr int kWait = 30000;

QString described(const ChatMessage &m)
{
    QString text = QString::number(m.id()) + u'|' + m.body().value_or(QString()) + u'|' +
                   (m.isEdited() ? u'e' : u'-');
    QStringList reactions;
    for (const ReactionSummary &r : m.reactionSummary())
        reactions << r.emoji() + QString::number(r.count());
    reactions.sort();
    return text + u'|' + reactions.join(u',');
}

QStringList described(const QList<ChatMessage> &messages)
{
    QStringList list;
    for (const ChatMessage &m : messages)
        list << described(m);
    return list;
}

qint64 percentile(QList<qint64> values, double p)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const auto at = qsizetype(std::ceil(p * double(values.size()))) - 1;
    return values.at(std::clamp<qsizetype>(at, 0, values.size() - 1));
}

// tamiro-devserver as its own process, so that it can be killed like a crashed server.
class ServerProcess {
public:
    ServerProcess(QString database, quint16 port)
        : m_database(std::move(database))
        , m_port(port)
    {
    }
    ~ServerProcess() { kill(); }

    bool start()
    {
        // The port may still be held for a moment by the killed process.
        for (int attempt = 0; attempt < 50; ++attempt) {
            m_process.start(QStringLiteral(TAMIRO_BINARY_DIR "/bin/tamiro-devserver"),
                            {"--port", QString::number(m_port), "--db", m_database, "--seed",
                             "demo", "--test-mode"});
            if (m_process.waitForReadyRead(10000) &&
                m_process.readAllStandardOutput().contains("listening"))
                return true;
            m_process.kill();
            m_process.waitForFinished();
            QTest::qWait(100);
        }
        return false;
    }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill(); // SIGKILL
        m_process.waitForFinished();
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    QString m_database;
    quint16 m_port;
    QProcess m_process;
};

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString issueToken(const QString &origin, const QString &email)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(origin + QStringLiteral("/__test/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply =
        network.post(request, QJsonDocument(QJsonObject{{"email", email}}).toJson());
    QTest::qWaitFor([reply] { return reply->isFinished(); }, kWait);
    const QString token =
        QJsonDocument::fromJson(reply->readAll()).object().value("token").toString();
    reply->deleteLater();
    return token;
}

// A member's API straight at the server (never through the proxy).
struct Member {
    Member(const QString &origin, const QString &token)
        : tokens(std::make_unique<TokenStorage>(std::make_unique<MemorySecureStore>(
              QHash<QString, QString>{{TokenStorage::tokenKey, token}})))
        , client(DeploymentSettings::fromBuild().withOrigin(origin), *tokens)
        , api(client)
    {
    }
    std::unique_ptr<TokenStorage> tokens;
    ApiClient client;
    MobileApiService api;
};

} // namespace

class TestCatchUpSoak : public QObject {
    Q_OBJECT

private slots:
    void soak();

private:
    QCoro::Task<> writeOnce();
    QList<ChatMessage> serverMessages(qint64 roomId);

    std::unique_ptr<Member> m_writer;
    std::unique_ptr<Member> m_reader; // 佐藤 as the service sees her, for the final comparison
    QList<qint64> m_writerIds;
    int m_writes = 0;
    int m_writesFailed = 0;
    int m_inFlight = 0;
};

QCoro::Task<> TestCatchUpSoak::writeOnce()
{
    ++m_inFlight;
    QRandomGenerator *random = QRandomGenerator::global();
    const int dice = int(random->bounded(100));
    try {
        if (dice < 45 || m_writerIds.size() < 3) {
            // Mostly the open conversation; sometimes the rooms the sidebar counts.
            const qint64 room = dice < 35 ? devTeam : (dice < 40 ? announcements : suzukiDm);
            const ChatMessage m = co_await m_writer->api.postMessage(
                acmeCode, room, {}, QStringLiteral("投稿 %1").arg(m_writes), std::nullopt);
            if (room == devTeam)
                m_writerIds.append(m.id());
        } else {
            const qint64 id = m_writerIds.at(random->bounded(int(m_writerIds.size())));
            if (dice < 65) {
                co_await m_writer->api.editMessage(acmeCode, id,
                                                   QStringLiteral("編集 %1").arg(m_writes));
            } else if (dice < 90) {
                const QString emoji = dice < 80 ? QStringLiteral("👍") : QStringLiteral("🎉");
                co_await m_writer->api.toggleReaction(acmeCode, id, emoji);
            } else {
                m_writerIds.removeOne(id);
                co_await m_writer->api.deleteMessage(acmeCode, id);
            }
        }
        ++m_writes;
    } catch (...) {
        ++m_writesFailed; // the server is down; what reached it before counts all the same
    }
    --m_inFlight;
}

QList<ChatMessage> TestCatchUpSoak::serverMessages(qint64 roomId)
{
    QList<ChatMessage> all;
    std::optional<qint64> before;
    for (;;) {
        const MessagePage page = await(m_reader->api.fetchMessages(acmeCode, roomId, before));
        all = page.messages() + all;
        if (!page.hasMore() || page.messages().isEmpty())
            return all;
        before = page.messages().first().id();
    }
}

void TestCatchUpSoak::soak()
{
    const int kills = qEnvironmentVariableIntValue("TAMIRO_SOAK_ROUNDS") > 0
                          ? qEnvironmentVariableIntValue("TAMIRO_SOAK_ROUNDS")
                          : 10;
    const int cuts = std::max(3, kills / 3);
    QRandomGenerator *random = QRandomGenerator::global();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ServerProcess server(dir.filePath("soak.sqlite"), freePort());
    QVERIFY(server.start());
    CuttingProxy proxy(quint16(QUrl(server.origin()).port()));
    QVERIFY(proxy.listen());
    const QString clientOrigin = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port());

    m_writer = std::make_unique<Member>(server.origin(),
                                        issueToken(server.origin(), "hiroto.suzuki@example.jp"));
    const QString satoToken = issueToken(server.origin(), "hina.sato@example.jp");
    QVERIFY(!satoToken.isEmpty());
    m_reader = std::make_unique<Member>(server.origin(), satoToken);

    // The client, as after a restart with a stored sign-in, talking through the proxy.
    const QHash<QString, QString> stored{{TokenStorage::tokenKey, satoToken},
                                         {TokenStorage::tenantKey, acmeCode}};
    std::vector<Override> overrides;
    overrides.push_back(deploymentSettingsProvider.overrideWithValue(
        DeploymentSettings::fromBuild().withOrigin(clientOrigin)));
    overrides.push_back(signInBrowserProvider.overrideWithValue(
        std::make_shared<FakeSignInBrowser>(FakeSignInBrowser::Mode::Cancel)));
    overrides.push_back(
        preferencesStoreProvider.overrideWithValue(std::make_shared<MemoryPreferences>()));
    overrides.push_back(tokenStorageProvider.overrideWith([stored](Ref) {
        return std::make_shared<TokenStorage>(std::make_unique<MemorySecureStore>(stored));
    }));
    ProviderContainer c(std::move(overrides));
    c.read(routerProvider);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const AsyncValue<AuthSnapshot> state = c.read(authStateProvider);
            return state.hasData() && state.value()->isSignedIn() &&
                   c.read(currentTenantCodeProvider) == acmeCode;
        },
        kWait));

    ShellSessionState shell(&c);
    shell.setShowsToasts(false); // no notification service here
    shell.start();
    ChatScreenState chat(&c);
    chat.setRoomId(devTeam);
    chat.start();
    QTRY_VERIFY_WITH_TIMEOUT(chat.isSubscribed() && !chat.loading(), kWait);

    // What the client does after each reconnect.
    const std::shared_ptr<RealtimeService> realtime = c.read(realtimeServiceProvider);
    QElapsedTimer clock;
    clock.start();
    int reconnects = 0;
    qint64 resumedAt = -1;
    QList<qint64> resumedToCaughtUp; // the client's own share: confirmed connection -> caught up
    connect(realtime.get(), &RealtimeService::resumed, this, [&] {
        ++reconnects;
        resumedAt = clock.elapsed();
    });
    qint64 lastCaughtUp = -1;
    int duplicates = 0;
    connect(&chat, &ChatScreenState::caughtUp, this, [&] {
        lastCaughtUp = clock.elapsed();
        if (resumedAt >= 0) {
            resumedToCaughtUp << lastCaughtUp - resumedAt;
            resumedAt = -1;
        }
        QSet<qint64> seen;
        for (const ChatMessage &m : chat.timeline()->messages()) {
            if (seen.contains(m.id()))
                ++duplicates;
            seen.insert(m.id());
        }
    });

    // The other member writes at a steady rate throughout.
    QTimer writer;
    writer.setInterval(120);
    connect(&writer, &QTimer::timeout, this, [this] {
        if (m_inFlight < 4)
            writeOnce();
    });
    writer.start();

    const auto caughtUpSince = [&](qint64 since) {
        return QTest::qWaitFor([&] { return lastCaughtUp >= since; }, kWait);
    };
    QList<qint64> serverBackToCaughtUp;
    QList<qint64> cutToCaughtUp;
    QList<bool> faults; // true: kill the server, false: cut the client
    for (int i = 0; i < kills; ++i)
        faults << true;
    for (int i = 0; i < cuts; ++i)
        faults << false;
    std::shuffle(faults.begin(), faults.end(), *random);
    bool sendWhileDownChecked = false;
    for (const bool kill : faults) {
        QTest::qWait(300 + int(random->bounded(2500)));
        if (kill) {
            server.kill();
            if (!sendWhileDownChecked) {
                // A send while the server is away fails visibly and keeps what was written.
                sendWhileDownChecked = true;
                MessageComposerState *composer = chat.composer();
                QSignalSpy notices(&chat, &ScreenState::notice);
                composer->textEdited(QStringLiteral("届かない送信"), 6);
                composer->send();
                QTRY_VERIFY_WITH_TIMEOUT(!notices.isEmpty(), kWait);
                QTRY_VERIFY_WITH_TIMEOUT(!composer->isSending(), kWait);
                const QString notice = notices.first().first().toString();
                const QString prefix = QStringLiteral("送信に失敗: ");
                QVERIFY2(notice.startsWith(prefix) && notice.size() > prefix.size(),
                         qPrintable(notice));
                QCOMPARE(composer->text(), QStringLiteral("届かない送信"));
            }
            QTest::qWait(100 + int(random->bounded(1500)));
            QVERIFY(server.start());
            const qint64 back = clock.elapsed();
            QVERIFY2(caughtUpSince(back), "no catch-up after the server came back");
            serverBackToCaughtUp << lastCaughtUp - back;
        } else {
            const qint64 at = clock.elapsed();
            proxy.cut();
            QVERIFY2(caughtUpSince(at), "no catch-up after the connection was cut");
            cutToCaughtUp << lastCaughtUp - at;
        }
    }
    writer.stop();
    QVERIFY(QTest::qWaitFor([this] { return m_inFlight == 0; }, kWait));

    // Everything older loads in the conversation, then it must equal the service's list.
    while (chat.hasMore())
        await(chat.loadOlderPage());
    const QList<ChatMessage> expected = serverMessages(devTeam);
    QTRY_COMPARE_WITH_TIMEOUT(described(chat.timeline()->messages()), described(expected), kWait);
    QSet<qint64> ids;
    for (const ChatMessage &m : chat.timeline()->messages())
        ids.insert(m.id());
    QCOMPARE(ids.size(), chat.timeline()->rowCount());
    QCOMPARE(duplicates, 0);

    // The sidebar's unread counts are the service's.
    const auto counts = [](const QList<Room> &rooms) {
        QHash<qint64, qint64> byRoom;
        for (const Room &room : rooms)
            byRoom.insert(room.id(), room.unreadCount());
        return byRoom;
    };
    const QHash<qint64, qint64> serverRooms = counts(await(m_reader->api.fetchRooms(acmeCode)));
    const QHash<qint64, qint64> serverDms = counts(await(m_reader->api.fetchDmList(acmeCode)));
    QTRY_COMPARE_WITH_TIMEOUT(counts(c.read(roomsProvider).valueOr({})), serverRooms, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(counts(c.read(dmListProvider).valueOr({})), serverDms, kWait);

    qInfo().noquote() << QStringLiteral("soak: %1 server kills, %2 connection cuts, %3 reconnects; "
                                        "server back -> caught up p50 %4 ms, p99 %5 ms; "
                                        "cut -> caught up p50 %6 ms, p99 %7 ms; "
                                        "connection confirmed -> caught up p50 %8 ms, p99 %9 ms; "
                                        "%10 writes (%11 failed while down); %12 messages checked")
                             .arg(kills)
                             .arg(cuts)
                             .arg(reconnects)
                             .arg(percentile(serverBackToCaughtUp, 0.5))
                             .arg(percentile(serverBackToCaughtUp, 0.99))
                             .arg(percentile(cutToCaughtUp, 0.5))
                             .arg(percentile(cutToCaughtUp, 0.99))
                             .arg(percentile(resumedToCaughtUp, 0.5))
                             .arg(percentile(resumedToCaughtUp, 0.99))
                             .arg(m_writes)
                             .arg(m_writesFailed)
                             .arg(expected.size());
    QVERIFY(reconnects >= kills);
}

TAMIRO_TEST_MAIN_GUI(TestCatchUpSoak)
#include "test_catch_up_soak.moc"
