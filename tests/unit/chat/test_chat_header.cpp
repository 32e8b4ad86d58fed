// The conversation header's rules as tables: subtitle, online dot, menu, back target, title.

#include "screens/chat/chat_header.h"

#include "test_main.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace tamiro;

namespace {

// Builds Room values from small JSON objects, passes them to the chat_header functions and
// compares the exact texts, menu entries and routes that come back. Those functions get what
// varies, such as member counts and the sets of online and away users, as arguments, so the tests
// share no state and can run in any order. The room helpers give one room of each type: direct,
// group DM and group.
QJsonObject user(qint64 id, const QString &name)
{
    return {{"id", id}, {"name", name}};
}

// Without a partner the key is left out of the JSON altogether, not set to null.
Room directRoom(std::optional<qint64> partner)
{
    QJsonObject json{{"id", 5}, {"type", "direct"}};
    if (partner)
        json.insert("partner", user(*partner, QStringLiteral("鈴木 大翔")));
    return Room::fromJson(json);
}

// The partner ids 4 and 5 matter: the subtitle and dot tests choose their online users to match or
// miss them.
Room groupDm()
{
    return Room::fromJson({{"id", 7},
                           {"type", "group_dm"},
                           {"partners", QJsonArray{user(4, "田中"), user(5, "伊藤")}}});
}

Room group(const QString &description = {})
{
    QJsonObject json{{"id", 1}, {"type", "group"}, {"name", "全社連絡"}};
    if (!description.isEmpty())
        json.insert("description", description);
    return Room::fromJson(json);
}

// An entry without a "value" still adds an empty string, so it shows up as a mismatch in its place
// and does not shorten the list.
QStringList values(const QVariantList &entries)
{
    QStringList list;
    for (const QVariant &e : entries)
        list << e.toMap().value("value").toString();
    return list;
}

} // namespace

class TestChatHeader : public QObject {
    Q_OBJECT

private slots:
    void subtitle_data()
    {
        QTest::addColumn<Room>("room");
        QTest::addColumn<int>("members");
        QTest::addColumn<QList<qint64>>("online");
        QTest::addColumn<QList<qint64>>("away");
        QTest::addColumn<QString>("expected");

        QTest::newRow("direct, partner online")
            << directRoom(2) << 2 << QList<qint64>{2} << QList<qint64>{} << "オンライン";
        // An away partner is in both sets: online and away together give the away text.
        QTest::newRow("direct, partner away")
            << directRoom(2) << 2 << QList<qint64>{2} << QList<qint64>{2} << "離席中";
        // Away only counts while online.
        QTest::newRow("direct, away but offline")
            << directRoom(2) << 2 << QList<qint64>{} << QList<qint64>{2} << "オフライン";
        // User 1 is online, but the room names no partner to look up, so the text falls back to
        // offline.
        QTest::newRow("direct, no partner")
            << directRoom(std::nullopt) << 1 << QList<qint64>{1} << QList<qint64>{} << "オフライン";
        // Of the online users 1, 5 and 9, only 5 is among the partners 4 and 5, so the count is 1.
        // The 3 in brackets is the member count passed in.
        QTest::newRow("group DM") << groupDm() << 3 << QList<qint64>{1, 5, 9} << QList<qint64>{}
                                  << "グループDM (3人) ・ オンライン 1";
        // Two users are online here too, but a group shows just its member count.
        QTest::newRow("group") << group() << 9 << QList<qint64>{1, 2} << QList<qint64>{}
                               << "グループチャット (9人)";
    }

    void subtitle()
    {
        QFETCH(Room, room);
        QFETCH(int, members);
        QFETCH(QList<qint64>, online);
        QFETCH(QList<qint64>, away);
        QFETCH(QString, expected);
        // The columns hold lists because they are easy to write in a row; subtitleFor takes sets.
        const QSet<qint64> onlineSet(online.begin(), online.end());
        const QSet<qint64> awaySet(away.begin(), away.end());
        QCOMPARE(chat_header::subtitleFor(room, members, onlineSet, awaySet), expected);
    }

    void onlineDot()
    {
        QVERIFY(chat_header::shouldShowOnlineDot(directRoom(2), {2}));
        QVERIFY(!chat_header::shouldShowOnlineDot(directRoom(2), {3}));
        QVERIFY(!chat_header::shouldShowOnlineDot(directRoom(std::nullopt), {2}));
        // Group DMs never show the dot, even with partners online.
        QVERIFY(!chat_header::shouldShowOnlineDot(groupDm(), {4, 5}));
    }

    void menu_data()
    {
        QTest::addColumn<Room>("room");
        QTest::addColumn<QStringList>("expected");
        // The order counts as well as the content, since the lists are compared element by
        // element.
        QTest::newRow("group") << group() << QStringList{"members", "settings", "pinned",
                                                         "tasks",   "files",    "poll"};
        QTest::newRow("group DM: members, no settings")
            << groupDm() << QStringList{"members", "pinned", "tasks", "files", "poll"};
        QTest::newRow("direct: neither")
            << directRoom(2) << QStringList{"pinned", "tasks", "files", "poll"};
    }

    void menu()
    {
        QFETCH(Room, room);
        QFETCH(QStringList, expected);
        QCOMPARE(values(chat_header::menuEntries(room, 3, 42)), expected);
    }

    void menuTextsAndRoutes()
    {
        // The room's own id is 1 while 42 is passed in, so the routes below show that the id in
        // them comes from the argument. Likewise the 9 turns up in the members text.
        const QVariantList entries = chat_header::menuEntries(group(), 9, 42);
        QStringList texts, routes;
        for (const QVariant &e : entries) {
            texts << e.toMap().value("text").toString();
            routes << e.toMap().value("route").toString();
        }
        QCOMPARE(texts, (QStringList{"メンバー (9人)", "通知 / お気に入り / 設定", "ピン留め一覧",
                                     "タスク", "ファイル一覧", "アンケート作成"}));
        // Members, settings and poll have an empty route, as they lead to no page of their own;
        // the empty strings keep the positions in line with the texts.
        QCOMPARE(routes, (QStringList{"", "", "/rooms/42/pinned", "/rooms/42/tasks",
                                      "/rooms/42/files", ""}));
    }

    void backAndTitle()
    {
        QCOMPARE(chat_header::backTarget(directRoom(2)), QStringLiteral("/dm"));
        QCOMPARE(chat_header::backTarget(groupDm()), QStringLiteral("/dm"));
        QCOMPARE(chat_header::backTarget(group()), QStringLiteral("/rooms"));
        QCOMPARE(chat_header::title(group(), true), QStringLiteral("# 全社連絡"));
        QCOMPARE(chat_header::title(group(), false), QStringLiteral("全社連絡"));
        // Even with the flag set, a direct room gets no "#"; the prefix belongs to groups.
        QVERIFY(!chat_header::title(directRoom(2), true).startsWith(u'#'));
    }
};

TAMIRO_TEST_MAIN_CORE(TestChatHeader)
#include "test_chat_header.moc"
