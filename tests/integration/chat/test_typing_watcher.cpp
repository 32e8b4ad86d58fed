// The conversation's typing line against tamiro-devserver: once the room's detail has named
// its members, a typing notice naming anyone else shows nobody. The devserver relays only
// members' notices with a checked sender, so the made-up ones are handed to the realtime
// client directly, as a server that does not check would deliver them.

#include "signed_in_container.h"
#include "test_main.h"

#include "providers/data_providers.h"
#include "providers/realtime_providers.h"
#include "screens/chat/typing_watcher.h"
#include "services/realtime/realtime_service.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tamiro {
struct RealtimeServiceTestAccess {
    static void receive(RealtimeService &s, const QByteArray &raw) { s.onMessage(raw); }
};
} // namespace tamiro

using namespace tamiro;
using namespace tamiro::testing;

namespace {

constexpr qint64 kSato = 1;

QByteArray typingNotice(qint64 roomId, qint64 userId, const QString &name)
{
    const QJsonObject data{{QStringLiteral("user_id"), userId},
                           {QStringLiteral("user_name"), name}};
    return QJsonDocument(
               QJsonObject{
                   {QStringLiteral("event"), QStringLiteral("client-typing")},
                   {QStringLiteral("channel"), QStringLiteral("private-room.%1").arg(roomId)},
                   {QStringLiteral("data"),
                    QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))},
               })
        .toJson(QJsonDocument::Compact);
}

} // namespace

class TestTypingWatcher : public QObject {
    Q_OBJECT

    devserver::DevServer m_server;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    }

    void showsOnlyTheRoomsMembers_data()
    {
        QTest::addColumn<qint64>("roomId");
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        // 開発チーム (2): users 1-5. 営業企画 (4): users 1, 6, 7, 8.
        QTest::newRow("member") << qint64(2) << qint64(2) << QStringLiteral("鈴木 大翔") << true;
        QTest::newRow("colleague outside the room")
            << qint64(2) << qint64(6) << QStringLiteral("渡辺 湊") << false;
        QTest::newRow("user of another tenant")
            << qint64(2) << qint64(10) << QStringLiteral("加藤 翔") << false;
        QTest::newRow("member of the other room")
            << qint64(4) << qint64(6) << QStringLiteral("渡辺 湊") << true;
        QTest::newRow("member of another room only")
            << qint64(4) << qint64(2) << QStringLiteral("鈴木 大翔") << false;
    }
    void showsOnlyTheRoomsMembers()
    {
        QFETCH(qint64, roomId);
        QFETCH(qint64, userId);
        QFETCH(QString, name);
        QFETCH(bool, shown);
        auto c = signedInContainer(m_server);
        TypingWatcher watcher;
        watcher.setContainer(c.get());
        watcher.setOwnUserId(kSato);
        // Starts on another room and moves, as the conversation does when another is opened.
        watcher.setRoomId(roomId == 2 ? 4 : 2);
        watcher.componentComplete();
        watcher.setRoomId(roomId);
        QTRY_VERIFY_WITH_TIMEOUT(c->read(roomDetailProvider(roomId)).hasData(), kTimeout);
        const std::shared_ptr<RealtimeService> realtime = c->read(realtimeServiceProvider);

        RealtimeServiceTestAccess::receive(*realtime, typingNotice(roomId, userId, name));
        watcher.refresh();
        QCOMPARE(watcher.text(), shown ? name + QStringLiteral(" が入力中...") : QString());
        QCOMPARE(realtime->typingUsersForRoom(roomId).size(), shown ? 1 : 0);
    }
};

TAMIRO_TEST_MAIN_GUI(TestTypingWatcher)
#include "test_typing_watcher.moc"
