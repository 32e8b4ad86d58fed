// The timeline model on its own: row order, the unread divider, read counts, delete rights,
// in-place updates with the roles that changed, and odd messages.

#include "screens/chat/timeline_model.h"

#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <algorithm>

using namespace tamiro;

namespace {

// Kept apart from the other author ids used below, so a message is the user's own exactly where
// this constant is given as its author.
constexpr qint64 self = 60;

ChatMessage message(qint64 id, qint64 userId, const QString &body = QStringLiteral("本文"),
                    bool bot = false)
{
    // The author's name follows from the id, as in "User 2", and the time is the same for every
    // message, so row order cannot rest on it.
    return ChatMessage::fromJson({{"id", id},
                                  {"chat_room_id", 1},
                                  {"user_id", userId},
                                  {"body", body},
                                  {"created_at", "2026-12-15T10:00:00Z"},
                                  {"user", QJsonObject{{"id", userId},
                                                       {"name", "User " + QString::number(userId)},
                                                       {"is_bot", bot}}}});
}

RoomMember member(qint64 id, const QString &name, const QString &role = QStringLiteral("member"))
{
    // The role defaults to a plain member; the delete rights test passes others for the user
    // themself.
    return RoomMember::fromJson({{"id", id}, {"name", name}, {"role", role}});
}

QList<qint64> rowIds(const TimelineModel &model)
{
    // Reads the ids through the rows as a view would, so the list is in drawing order.
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row), TimelineModel::MessageIdRole).toLongLong();
    return ids;
}

QList<qint64> dividerIds(const TimelineModel &model)
{
    // Returns every row that shows a divider and not just the first, so the tests also notice a
    // second one.
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row);
        if (model.data(at, TimelineModel::ShowUnreadDividerRole).toBool())
            ids << model.data(at, TimelineModel::MessageIdRole).toLongLong();
    }
    return ids;
}

QVariant role(const TimelineModel &model, qint64 id, int role)
{
    // Looks the row up by id so that tests need not know positions. For an id that is not held the
    // row is -1, so a check that expects false or an empty text means something only when the
    // message is held.
    return model.data(model.index(model.rowOf(id)), role);
}

} // namespace

// Each slot makes its own model, and the slots ending in _data supply the rows for the slot of the
// same name. Where a spy is used it is created after the setup, so that it sees the tested change
// alone.
class TestTimelineModel : public QObject {
    Q_OBJECT

private slots:
    void rowsDrawNewestFirst()
    {
        TimelineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Messages go in oldest first and the rows run the other way: the last one given, 3,
        // becomes row 0.
        model.setMessages({message(1, 2), message(2, 3), message(3, 2)});
        QCOMPARE(rowIds(model), (QList<qint64>{3, 2, 1}));
        // A live message takes row 0 and pushes the others down by one.
        model.append(message(4, 2));
        QCOMPARE(rowIds(model), (QList<qint64>{4, 3, 2, 1}));
        // An older page is also given oldest first, so -1 ends up on the last row. The ids 0 and
        // -1 check that neither is mistaken for "no id".
        model.prependOlder({message(-1, 2), message(0, 2)});
        QCOMPARE(rowIds(model), (QList<qint64>{4, 3, 2, 1, 0, -1}));
        QCOMPARE(model.oldestId(), std::optional<qint64>(-1));
        QCOMPARE(model.largestId(), std::optional<qint64>(4));
        // Returns how many rows were removed, not the row or the id.
        QCOMPARE(model.removeId(2), 1);
        QCOMPARE(rowIds(model), (QList<qint64>{4, 3, 1, 0, -1}));
        // The rows are now 4, 3, 1, 0, -1, so id 0 is at row 3. The positions after the removed 2
        // must have moved up. An id that is not held gives -1, which here is also a real id but
        // never a real row.
        QCOMPARE(model.rowOf(0), 3);
        QCOMPARE(model.rowOf(99), -1);
    }

    void divider_data()
    {
        // The marker is optional because an unknown one differs from a marker at some id. The two
        // lists after it run in parallel: the author at a position wrote the message at that
        // position.
        QTest::addColumn<std::optional<qint64>>("lastRead");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QList<qint64>>("authors");
        QTest::addColumn<QList<qint64>>("expected");

        // 11 and 12 are both past the marker at 10, but the divider belongs to the first of them
        // alone.
        QTest::newRow("above the first unread only")
            << std::optional<qint64>(10) << QList<qint64>{9, 11, 12} << QList<qint64>{1, 2, 2}
            << QList<qint64>{11};
        // The first message past the marker is the user's own 11. The divider does not pass on to
        // 12; it is left out entirely.
        QTest::newRow("own first unread: none at all")
            << std::optional<qint64>(10) << QList<qint64>{9, 11, 12} << QList<qint64>{1, self, 2}
            << QList<qint64>{};
        // The marker itself need not be loaded: 11 is the oldest row and, being past 10, still
        // gets the divider.
        QTest::newRow("oldest loaded is unread")
            << std::optional<qint64>(10) << QList<qint64>{11, 12} << QList<qint64>{2, 2}
            << QList<qint64>{11};
        // A message equal to the marker is read, so unread means strictly greater than it: with
        // the marker at 12, message 12 has no divider.
        QTest::newRow("everything read") << std::optional<qint64>(12) << QList<qint64>{11, 12}
                                         << QList<qint64>{2, 2} << QList<qint64>{};
        // Without a marker nothing can be called unread, so there is no divider, rather than one
        // above the oldest row.
        QTest::newRow("marker unknown") << std::optional<qint64>() << QList<qint64>{11, 12}
                                        << QList<qint64>{2, 2} << QList<qint64>{};
    }

    void divider()
    {
        QFETCH(std::optional<qint64>, lastRead);
        QFETCH(QList<qint64>, ids);
        QFETCH(QList<qint64>, authors);
        QFETCH(QList<qint64>, expected);
        TimelineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The own id and the marker are in place before the messages, as when a conversation
        // opens.
        model.setSelfUserId(self);
        model.setLastReadAtOpen(lastRead);
        QList<ChatMessage> messages;
        for (int i = 0; i < ids.size(); ++i)
            messages << message(ids.at(i), authors.at(i));
        model.setMessages(messages);
        QCOMPARE(dividerIds(model), expected);
    }

    void dividerStaysWhereItWas()
    {
        TimelineModel model;
        model.setSelfUserId(self);
        // Messages 11 and 12 are both unread, and 11 is the oldest loaded, so it starts out with
        // the divider.
        model.setLastReadAtOpen(10);
        model.setMessages({message(11, 2), message(12, 2)});
        QCOMPARE(dividerIds(model), QList<qint64>{11});
        // New messages do not move it; an older page that reaches the marker keeps it above 11.
        model.append(message(13, 2));
        model.prependOlder({message(9, 2), message(10, 3)});
        QCOMPARE(dividerIds(model), QList<qint64>{11});
        // An older page of unread messages moves it to the new oldest unread one.
        TimelineModel older;
        // With the marker at 5, the older 7 and 8 are unread as well. The first unread message is
        // then 7, and 11 must lose its divider.
        older.setSelfUserId(self);
        older.setLastReadAtOpen(5);
        older.setMessages({message(11, 2)});
        older.prependOlder({message(7, 2), message(8, 2)});
        QCOMPARE(dividerIds(older), QList<qint64>{7});
    }

    void readCounts()
    {
        TimelineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSelfUserId(self);
        // Two messages of the user's own and one by user 1, with ids placed between the read
        // positions set below.
        model.setMessages({message(40, self), message(45, self), message(46, 1)});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A receipt pairs a user with the last message they read. A message counts the other users
        // at or past it: for 45 that is user 1 at 50 but not user 2 at 40, so 1; for 40 both,
        // since equal counts, so 2. The user's own receipt at 60 is left out.
        model.setReceipts({{1, 50}, {2, 40}, {self, 60}});
        QCOMPARE(role(model, 45, TimelineModel::ReadCountRole).toInt(), 1);
        QCOMPARE(role(model, 40, TimelineModel::ReadCountRole).toInt(), 2);
        QCOMPARE(role(model, 40, TimelineModel::ReadCountTextRole).toString(),
                 QStringLiteral("既読 2"));
        // Other people's messages never show a count.
        QCOMPARE(role(model, 46, TimelineModel::ReadCountRole).toInt(), 0);
        // User 1 has read past 46, yet it is not the user's own message, so its text is empty
        // rather than showing a zero.
        QCOMPARE(role(model, 46, TimelineModel::ReadCountTextRole).toString(), QString());
        // Only the rows whose count changed, with only the count roles.
        QCOMPARE(changed.size(), 2);
        // The two signals belong to 40 and 45, whose counts rose from 0. Message 46 stayed at 0
        // and gave none.
        for (const QList<QVariant> &args : changed) {
            const auto roles = args.at(2).value<QList<int>>();
            QCOMPARE(roles,
                     (QList<int>{TimelineModel::ReadCountRole, TimelineModel::ReadCountTextRole}));
        }
        changed.clear();
        // Setting equal receipts again must stay silent, so that repeated updates cause no
        // redrawing.
        model.setReceipts({{1, 50}, {2, 40}, {self, 60}});
        QCOMPARE(changed.size(), 0);
    }

    void deleteRights_data()
    {
        // The expected value concerns the bot's message only; the answers for the user's own and
        // another person's message are the same in every row.
        QTest::addColumn<QString>("selfRole");
        QTest::addColumn<bool>("membersKnown");
        QTest::addColumn<bool>("botDeletable");
        QTest::newRow("owner") << "owner" << true << true;
        QTest::newRow("admin") << "admin" << true << true;
        QTest::newRow("member") << "member" << true << false;
        // The role says owner, but the members are never given to the model. The right then cannot
        // be established, and the answer is no.
        QTest::newRow("detail not available") << "owner" << false << false;
    }

    void deleteRights()
    {
        QFETCH(QString, selfRole);
        QFETCH(bool, membersKnown);
        QFETCH(bool, botDeletable);
        TimelineModel model;
        model.setSelfUserId(self);
        // One message of each kind: the user's own, another person's, and a bot's.
        model.setMessages({message(1, self), message(2, 3), message(3, 99, "bot", true)});
        if (membersKnown)
            model.setMembers(
                QList<RoomMember>{member(self, "自分の名前", selfRole), member(3, "高橋")});
        // Deleting one's own message depends on the own id alone, so it holds even in the row
        // without members.
        QVERIFY(role(model, 1, TimelineModel::CanDeleteRole).toBool());
        // Another person's message stays out of reach for an owner or admin too; those roles add
        // the bot's messages.
        QVERIFY(!role(model, 2, TimelineModel::CanDeleteRole).toBool());
        QCOMPARE(role(model, 3, TimelineModel::CanDeleteRole).toBool(), botDeletable);
    }

    void mentionsFollowTheMembers()
    {
        TimelineModel model;
        model.setSelfUserId(self);
        // The members are not known yet, so the token in the body stays as it was written.
        model.setMessages({message(1, 3, QStringLiteral("@u3 さん、確認お願いします"))});
        QVERIFY(role(model, 1, TimelineModel::BodyHtmlRole).toString().contains("@u3"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The body itself is unchanged. The rendered forms still have to be made again and
        // signalled, because the name shown comes from the member list.
        model.setMembers(QList<RoomMember>{member(3, QStringLiteral("高橋 結衣"))});
        const QString html = role(model, 1, TimelineModel::BodyHtmlRole).toString();
        QVERIFY2(html.contains(QStringLiteral("@高橋 結衣")), qPrintable(html));
        QVERIFY(!html.contains("@u3"));
        QVERIFY(!changed.isEmpty());
        // A highlighted name needs rich text: the plain form goes.
        QCOMPARE(role(model, 1, TimelineModel::BodyPlainRole).toString(), QString());
        // The third argument of dataChanged is the role list. The plain form went from a text to
        // empty, so a view that reads it must be told.
        QVERIFY(changed.last().at(2).value<QList<int>>().contains(TimelineModel::BodyPlainRole));
    }

    void updatesInPlace()
    {
        TimelineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSelfUserId(self);
        model.setMessages({message(1, 2), message(2, 2)});
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // copyWith() takes a set of named parts and leaves the rest as it was. The designated
        // initialisers must keep the order in which the fields are declared.
        const ChatMessage pinned = message(1, 2).copyWith(
            {.reactionSummary =
                 QList<ReactionSummary>{ReactionSummary::fromJson({{"emoji", "👍"}, {"count", 2}})},
             .pinnedAt = QDateTime::currentDateTime(),
             .pinnedBy = 2});
        // Finds the held message by its id and answers true when there was one.
        QVERIFY(model.replace(pinned));
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(changed.size(), 1);
        // Message 1 is the older of the two, so it sits at row 1, below message 2.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QVERIFY(role(model, 1, TimelineModel::IsPinnedRole).toBool());
        const QVariantList reactions = role(model, 1, TimelineModel::ReactionsRole).toList();
        QCOMPARE(reactions.size(), 1);
        QCOMPARE(reactions.at(0).toMap().value("emoji").toString(), QStringLiteral("👍"));
        QCOMPARE(reactions.at(0).toMap().value("count").toInt(), 2);
        // No message with id 7 is held, so the answer is false.
        QVERIFY(!model.replace(message(7, 2)));
    }

    // A changed message or own id signals only the roles whose values changed, and only for
    // the rows they changed in.
    void changesSignalOnlyTheirRoles()
    {
        TimelineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Filled before the own id is known, so message 1 does not count as the user's own yet.
        model.setMessages({message(1, self), message(2, 2)});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Sorts the signalled roles by value, so the order in which the model emits them does not
        // matter. The expected lists below must in turn be written in ascending order of the role
        // values.
        const auto rolesAt = [&changed](int i) {
            QList<int> roles = changed.at(i).at(2).value<QList<int>>();
            std::sort(roles.begin(), roles.end());
            return roles;
        };

        model.setSelfUserId(self);
        // Message 1 becomes the user's own and thereby deletable. For message 2 neither answer
        // changes, so its row is left out.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), model.rowOf(1));
        QCOMPARE(rolesAt(0), (QList<int>{TimelineModel::IsOwnRole, TimelineModel::CanDeleteRole}));

        changed.clear();
        // The result is dereferenced at once, which needs the id to be held; 2 is, from the setup.
        const ChatMessage reacted = model.messageById(2)->copyWith(
            {.reactionSummary = QList<ReactionSummary>{
                 ReactionSummary::fromJson({{"emoji", "🎉"}, {"count", 1}})}});
        QVERIFY(model.replace(reacted));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rolesAt(0),
                 (QList<int>{TimelineModel::MessageRole, TimelineModel::ReactionsRole}));

        changed.clear();
        // Copied from the reacted message, not the first one. The reaction is therefore the same
        // before and after, and its role stays out of the list.
        QVERIFY(model.replace(reacted.copyWith(
            {.body = QStringLiteral("**直した**"), .editedAt = QDateTime::currentDateTime()})));
        QCOMPARE(changed.size(), 1);
        // "本文" had a plain form; the bold edit has none.
        QCOMPARE(rolesAt(0), (QList<int>{TimelineModel::MessageRole, TimelineModel::BodyHtmlRole,
                                         TimelineModel::EditedRole, TimelineModel::BodyPlainRole}));
        QVERIFY(role(model, 2, TimelineModel::BodyHtmlRole).toString().contains("直した"));
        QCOMPARE(role(model, 2, TimelineModel::BodyPlainRole).toString(), QString());

        changed.clear();
        // Starts from the held message, whose edit time is carried over. It was shown as edited
        // before and still is, so this time the edited role is not signalled.
        QVERIFY(
            model.replace(model.messageById(2)->copyWith({.body = QStringLiteral("直しました")})));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(rolesAt(0), (QList<int>{TimelineModel::MessageRole, TimelineModel::BodyHtmlRole,
                                         TimelineModel::BodyPlainRole}));
        // Without markup the plain form is back and equals the body.
        QCOMPARE(role(model, 2, TimelineModel::BodyPlainRole).toString(),
                 QStringLiteral("直しました"));

        // The same message again changes nothing.
        changed.clear();
        // A true answer means the message was found, not that anything changed.
        QVERIFY(model.replace(*model.messageById(2)));
        QCOMPARE(changed.size(), 0);
    }

    void pollAndAttachmentRows()
    {
        TimelineModel model;
        model.setSelfUserId(self);
        model.setAttachmentUrlBuilder([](qint64 id) {
            return QStringLiteral("http://x/attachments/") + QString::number(id);
        });
        // The first file has a generic MIME type and an ending in capitals, and the second a size
        // of zero.
        const ChatMessage m = ChatMessage::fromJson(
            {{"id", 5},
             {"user_id", 2},
             {"attachments", QJsonArray{QJsonObject{{"id", 9},
                                                    {"original_name", "仕様.PDF"},
                                                    {"mime_type", "application/octet-stream"},
                                                    {"size_bytes", 1536}},
                                        QJsonObject{{"id", 10},
                                                    {"original_name", "写真.png"},
                                                    {"mime_type", "image/png"},
                                                    {"size_bytes", 0}}}},
             {"poll",
              QJsonObject{{"id", 3},
                          {"question", "昼食は？"},
                          {"options", QJsonArray{"そば", "うどん"}},
                          {"tally", QJsonArray{QJsonObject{{"count", 2},
                                                           {"user_ids", QJsonArray{1, self}}}}}}}});
        model.setMessages({m});
        const QVariantList attachments = role(model, 5, TimelineModel::AttachmentsRole).toList();
        QCOMPARE(attachments.size(), 2);
        const QVariantMap pdf = attachments.at(0).toMap();
        // The generic type tells nothing, so the kind comes from the name's ending, which has to
        // be matched regardless of case.
        QCOMPARE(pdf.value("kind").toString(), QStringLiteral("pdf"));
        // 1536 / 1024 = 1.5.
        QCOMPARE(pdf.value("sizeText").toString(), QStringLiteral("1.5 KB"));
        QCOMPARE(pdf.value("url").toString(), QStringLiteral("http://x/attachments/9"));
        QCOMPARE(pdf.value("isImage").toBool(), false);
        QCOMPARE(attachments.at(1).toMap().value("isImage").toBool(), true);
        const QVariantMap poll = role(model, 5, TimelineModel::PollRole).toMap();
        const QVariantList options = poll.value("options").toList();
        QCOMPARE(options.size(), 2);
        // The first tally entry belongs to the first option: two votes, one of them by the user's
        // own id. The second option has no entry and counts as zero, which leaves a total of 2 + 0
        // = 2.
        QCOMPARE(options.at(0).toMap().value("votes").toInt(), 2);
        QCOMPARE(options.at(0).toMap().value("votedByMe").toBool(), true);
        QCOMPARE(options.at(1).toMap().value("votes").toInt(), 0);
        QCOMPARE(options.at(1).toMap().value("votedByMe").toBool(), false);
        QCOMPARE(poll.value("totalVotes").toInt(), 2);
    }

    void voteAnswerKeepsThePoll()
    {
        // Starts with a vote on the first option, so the test can see whether the new tally
        // replaces the old one or is merged into it.
        const Poll poll = Poll::fromJson({{"id", 4},
                                          {"question", "Q"},
                                          {"options", QJsonArray{"a", "b"}},
                                          {"multiple", true},
                                          {"closes_at", "2026-12-31T00:00:00Z"},
                                          {"tally", QJsonArray{QJsonObject{{"count", 1}}}}});
        // The key is the option's position, counted from 0, so this gives two votes, by users 3
        // and 4, to "b". The rest of the poll must be carried over.
        const Poll voted = poll.withTally({{1, PollOption(2, {3, 4})}});
        QCOMPARE(voted.id(), 4);
        QCOMPARE(voted.question(), QStringLiteral("Q"));
        QCOMPARE(voted.options(), (QStringList{"a", "b"}));
        QVERIFY(voted.multiple());
        // Compared with the original poll instead of a written time, so the check does not depend
        // on how the time is parsed.
        QCOMPARE(voted.closesAt(), poll.closesAt());
        // Key 0 from the first tally is gone: the new tally takes its place whole.
        QCOMPARE(voted.tally().keys(), QList<qint64>{1});
        QCOMPARE(voted.tally().value(1).userIds(), (QList<qint64>{3, 4}));
    }

    void oddMessagesShowEmptyTexts()
    {
        TimelineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSelfUserId(self);
        // The marker at 0 and the receipt at 100 are there so that the divider and read count
        // logic has something to work on when it meets these messages.
        model.setLastReadAtOpen(0);
        model.setReceipts({{1, 100}});
        // No author, body, time or id at all; a system line; a huge body.
        const QString huge = QString(QStringLiteral("長い本文 **太字** ")).repeated(20000);
        model.setMessages({ChatMessage::fromJson({}),
                           ChatMessage::fromJson({{"id", 2}, {"type", "system"}}),
                           message(3, 2, huge)});
        // The empty message was given first and so counts as the oldest: it is at row 2, the
        // system line at row 1 and the huge body at row 0.
        const QModelIndex bare = model.index(2);
        QCOMPARE(model.data(bare, TimelineModel::AuthorNameRole).toString(), QString());
        QCOMPARE(model.data(bare, TimelineModel::BodyHtmlRole).toString(), QString());
        QCOMPARE(model.data(bare, TimelineModel::StampTextRole).toString(), QString());
        // A missing quote or poll is an invalid variant and not an empty map, so the two cases can
        // be told apart.
        QCOMPARE(model.data(bare, TimelineModel::QuoteRole), QVariant());
        QCOMPARE(model.data(bare, TimelineModel::PollRole), QVariant());
        QVERIFY(model.data(model.index(1), TimelineModel::IsSystemRole).toBool());
        // Asks only that the huge body gives some output, not what it looks like.
        QVERIFY(!model.data(model.index(0), TimelineModel::BodyHtmlRole).toString().isEmpty());
        // There are three rows, so row 7 gives an invalid index, and the model answers it with an
        // invalid variant.
        QCOMPARE(model.data(model.index(7), TimelineModel::MessageIdRole), QVariant());
    }
};

TAMIRO_TEST_MAIN_GUI(TestTimelineModel)
#include "test_timeline_model.moc"
