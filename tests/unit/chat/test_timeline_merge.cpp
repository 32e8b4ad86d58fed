// Merging a fresh read of a conversation's newest part into the held timeline (what the
// conversation does after a lost connection): rows by id without duplicates, deletions and
// edits of the gap, only the changed roles signalled, and no reset that would lose the
// list's position.

#include "screens/chat/timeline_model.h"

#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <algorithm>

using namespace tamiro;

using Older = TimelineModel::OlderHeld;
// The macro specialises a Qt template, so it stands at global scope, ahead of the first use of the
// type as a test column.
Q_DECLARE_METATYPE(TimelineModel::OlderHeld)

namespace {

// A message written as "<id>" plus flags: "e" edited, "r" with a reaction, "p" pinned.
ChatMessage message(const QString &written)
{
    // Splits at the first character that is not a digit: "12er" gives id 12 and flags "er". A text
    // without leading digits would give id 0, and a negative id cannot be written this way.
    qsizetype digits = 0;
    while (digits < written.size() && written.at(digits).isDigit())
        ++digits;
    const qint64 id = written.left(digits).toLongLong();
    const QString flags = written.mid(digits);
    // Author and time are the same for every id, so the messages differ by id, body and flags
    // alone, and the expected order cannot come from the timestamps.
    QJsonObject json{{"id", id},
                     {"chat_room_id", 2},
                     {"user_id", 3},
                     {"body", QStringLiteral("本文 %1").arg(id)},
                     {"created_at", "2026-12-15T10:00:00Z"},
                     {"user", QJsonObject{{"id", 3}, {"name", "高橋 結衣"}}}};
    if (flags.contains('e')) {
        // An edit changes the body as well as the edit time, which is why the roles expected for
        // it include both body forms.
        json["body"] = QStringLiteral("直した本文 %1").arg(id);
        json["edited_at"] = "2026-12-15T10:05:00Z";
    }
    if (flags.contains('r'))
        json["reaction_summary"] = QJsonArray{QJsonObject{{"emoji", "👍"}, {"count", 2}}};
    if (flags.contains('p')) {
        json["pinned_at"] = "2026-12-15T10:06:00Z";
        json["pinned_by"] = 1;
    }
    return ChatMessage::fromJson(json);
}

QList<ChatMessage> messages(const QStringList &written)
{
    // Keeps the order and any repeats as written; the "held twice" row relies on getting two
    // messages with id 2.
    QList<ChatMessage> list;
    for (const QString &one : written)
        list << message(one);
    return list;
}

// The model's messages, oldest first, written as above (the id and the flags it shows).
QStringList writtenOf(const TimelineModel &model)
{
    QStringList written;
    // Row 0 is the newest message, so walking from the last row up gives oldest first.
    for (int row = model.rowCount() - 1; row >= 0; --row) {
        const auto m =
            model.data(model.index(row), TimelineModel::MessageRole).value<ChatMessage>();
        QString one = QString::number(m.id());
        // The flags are added in the fixed order e, r, p. A message with several flags must be
        // written that way in an expected list, "2er" and not "2re", for the texts to match.
        if (m.isEdited())
            one += 'e';
        if (!m.reactionSummary().isEmpty())
            one += 'r';
        if (m.isPinned())
            one += 'p';
        written << one;
    }
    return written;
}

using Roles = QList<int>;
using ChangedRoles = QHash<qint64, Roles>;

} // namespace

// merge() runs once for each row of merge_data() with a fresh model; the divider test stands apart
// because it needs an own id and a read marker.
class TestTimelineMerge : public QObject {
    Q_OBJECT

private slots:
    void merge_data()
    {
        // The values streamed into a row below must follow the order and types of these columns,
        // and merge() fetches them by these names.
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("fresh");
        QTest::addColumn<Older>("older");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<qint64>>("added");
        QTest::addColumn<int>("removed");
        // Message id -> the roles its row signals (rows not named signal nothing).
        QTest::addColumn<ChangedRoles>("changed");
        QTest::addColumn<std::optional<qint64>>("readUpTo");

        // The bodies are plain text: an edit changes their plain form as well.
        const Roles edit{TimelineModel::MessageRole, TimelineModel::EditedRole,
                         TimelineModel::BodyHtmlRole, TimelineModel::BodyPlainRole};
        // The role lists are compared element by element, so their order must match the order in
        // which the model signals them.
        const Roles reaction{TimelineModel::MessageRole, TimelineModel::ReactionsRole};
        const Roles pin{TimelineModel::MessageRole, TimelineModel::IsPinnedRole};

        QTest::newRow("overlapping page with two new")
            << QStringList{"1", "2", "3", "4", "5"} << QStringList{"4", "5", "6", "7"}
            << Older::Keep << QStringList{"1", "2", "3", "4", "5", "6", "7"} << QList<qint64>{6, 7}
            << 0 << ChangedRoles{} << std::optional<qint64>();
        QTest::newRow("nothing happened")
            << QStringList{"1", "2", "3"} << QStringList{"1", "2", "3"} << Older::Keep
            << QStringList{"1", "2", "3"} << QList<qint64>{} << 0 << ChangedRoles{}
            << std::optional<qint64>();
        // The read begins at 3, which is held, so the two parts join without a hole and the older
        // rows can stay.
        QTest::newRow("gap of more than one page")
            << QStringList{"1", "2", "3"}
            << QStringList{"3", "4", "5", "6", "7", "8", "9", "10", "11", "12"} << Older::Keep
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}
            << QList<qint64>{4, 5, 6, 7, 8, 9, 10, 11, 12} << 0 << ChangedRoles{}
            << std::optional<qint64>();
        // The read spans 2 to 6. Message 3 lies inside that span but is missing from it, so it
        // counts as deleted, while 1 lies below the span and says nothing about a deletion.
        QTest::newRow("deleted in the gap, older than the read kept")
            << QStringList{"1", "2", "3", "4", "5"} << QStringList{"2", "4", "5", "6"}
            << Older::Keep << QStringList{"1", "2", "4", "5", "6"} << QList<qint64>{6} << 1
            << ChangedRoles{} << std::optional<qint64>();
        // Without a read limit, a held message newer than the newest one read counts as deleted.
        // Compare the rows below that pass a limit of 4.
        QTest::newRow("newest held deleted")
            << QStringList{"1", "2", "3"} << QStringList{"1", "2"} << Older::Keep
            << QStringList{"1", "2"} << QList<qint64>{} << 1 << ChangedRoles{}
            << std::optional<qint64>();
        // Each kept row signals the roles of its own flag. Message 5 arrives as an insertion and
        // message 1 is unchanged, so neither has an entry.
        QTest::newRow("edited, reacted and pinned in the gap")
            << QStringList{"1", "2", "3", "4"} << QStringList{"1", "2e", "3r", "4p", "5"}
            << Older::Keep << QStringList{"1", "2e", "3r", "4p", "5"} << QList<qint64>{5} << 0
            << ChangedRoles{{2, edit}, {3, reaction}, {4, pin}} << std::optional<qint64>();
        // The held reaction on 2 is absent from the read, so it goes, with the same roles
        // signalled as when a reaction arrives.
        QTest::newRow("edit taken back")
            << QStringList{"1", "2r"} << QStringList{"1", "2"} << Older::Keep
            << QStringList{"1", "2"} << QList<qint64>{} << 0 << ChangedRoles{{2, reaction}}
            << std::optional<qint64>();
        // The new rows go in at two separate places, and their ids are reported oldest first.
        QTest::newRow("missing ones between held ones")
            << QStringList{"1", "3", "5"} << QStringList{"1", "2", "3", "4", "5"} << Older::Keep
            << QStringList{"1", "2", "3", "4", "5"} << QList<qint64>{2, 4} << 0 << ChangedRoles{}
            << std::optional<qint64>();
        // The second copy of 2 is removed and counted, and the copy that stays signals nothing
        // since its content is the same.
        QTest::newRow("held twice") << QStringList{"1", "2", "2", "3"} << QStringList{"1", "2", "3"}
                                    << Older::Keep << QStringList{"1", "2", "3"} << QList<qint64>{}
                                    << 1 << ChangedRoles{} << std::optional<qint64>();
        // Drop removes what is older than the read's first message, here 1, 2 and 3, hence 3
        // removed. The overlap 4 to 6 is still updated in place, so 5 signals its edit.
        QTest::newRow("read ends above the held part: older dropped")
            << QStringList{"1", "2", "3", "4", "5", "6"} << QStringList{"4", "5e", "6", "7", "8"}
            << Older::Drop << QStringList{"4", "5e", "6", "7", "8"} << QList<qint64>{7, 8} << 3
            << ChangedRoles{{5, edit}} << std::optional<qint64>();
        // Nothing overlaps. Keeping the held rows would put 3 right beside 20 with the missing
        // messages unseen, so all three go.
        QTest::newRow("gap past everything held")
            << QStringList{"1", "2", "3"} << QStringList{"20", "21", "22"} << Older::Drop
            << QStringList{"20", "21", "22"} << QList<qint64>{20, 21, 22} << 3 << ChangedRoles{}
            << std::optional<qint64>();
        // An empty read has no span, so with Keep it is no evidence that anything was deleted.
        QTest::newRow("empty answer, nothing known")
            << QStringList{"1", "2"} << QStringList{} << Older::Keep << QStringList{"1", "2"}
            << QList<qint64>{} << 0 << ChangedRoles{} << std::optional<qint64>();
        // The same empty read with Drop clears the rows, and merge() still requires that to happen
        // by removal, not by a reset.
        QTest::newRow("empty answer, conversation emptied")
            << QStringList{"1", "2"} << QStringList{} << Older::Drop << QStringList{}
            << QList<qint64>{} << 2 << ChangedRoles{} << std::optional<qint64>();
        // The limit of 4 says how far the read can speak for. Message 9 is above it and stays
        // though the read lacks it; 3 is between 2 and 4 and goes; 1 is older than the read and is
        // kept.
        QTest::newRow("sent after the read began")
            << QStringList{"1", "2", "3", "9"} << QStringList{"2", "4"} << Older::Keep
            << QStringList{"1", "2", "4", "9"} << QList<qint64>{4} << 1 << ChangedRoles{}
            << std::optional<qint64>(4);
        // Drop takes the older 1 and 2, but the limit still protects 9, which ends up after the
        // newly read 4.
        QTest::newRow("sent after the read began, older dropped")
            << QStringList{"1", "2", "9"} << QStringList{"3", "4"} << Older::Drop
            << QStringList{"3", "4", "9"} << QList<qint64>{3, 4} << 2 << ChangedRoles{}
            << std::optional<qint64>(4);
        // Even into an empty model the messages arrive as insertions, so this case too must pass
        // without a reset.
        QTest::newRow("nothing held")
            << QStringList{} << QStringList{"1", "2"} << Older::Keep << QStringList{"1", "2"}
            << QList<qint64>{1, 2} << 0 << ChangedRoles{} << std::optional<qint64>();
    }

    void merge()
    {
        QFETCH(QStringList, held);
        QFETCH(QStringList, fresh);
        QFETCH(Older, older);
        QFETCH(QStringList, expected);
        QFETCH(QList<qint64>, added);
        QFETCH(int, removed);
        QFETCH(ChangedRoles, changed);
        QFETCH(std::optional<qint64>, readUpTo);

        TimelineModel model;
        // The tester watches the model's signals from here on and fails the test if insertions,
        // removals or indexes contradict each other.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMessages(messages(held));
        // Created after setMessages(), so that filling the model is not counted and the spies see
        // the merge alone.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &TimelineModel::countChanged);
        ChangedRoles signalled;
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                    // Inside the lambda a failed check returns from the lambda only. The failure
                    // is still recorded against the test, but the merge runs on.
                    QCOMPARE(from, to);
                    // The id is read while the signal is being delivered, so the row must already
                    // be in its right place at that moment.
                    const qint64 id = model.data(from, TimelineModel::MessageIdRole).toLongLong();
                    QVERIFY2(!signalled.contains(id), "a row was signalled twice");
                    signalled.insert(id, roles);
                });

        const TimelineModel::MergeOutcome outcome = model.merge(messages(fresh), older, readUpTo);

        QCOMPARE(writtenOf(model), expected);
        QCOMPARE(outcome.addedIds, added);
        QCOMPARE(outcome.removed, removed);
        // Compares the whole map, so an unexpected signal fails just as a missing one does.
        QCOMPARE(signalled, changed);
        QCOMPARE(resets.size(), 0);
        // The count signal follows the net size. Five held with one added and one removed stays at
        // five and gives no signal; five growing to seven gives one, not one per row.
        QCOMPARE(counts.size(), held.size() == expected.size() ? 0 : 1);
        // The rows draw newest first and find their ids.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(model.rowOf(message(expected.at(i)).id()), int(expected.size()) - 1 - i);
    }

    void mergedRowsShowTheDividerLikeLiveOnes()
    {
        // The marker stood at 2 when the conversation opened; messages caught up after it
        // are unread like live ones, and the divider stays above the first of them.
        TimelineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The messages are by user 3, so with own id 1 they are other people's and can carry the
        // divider.
        model.setSelfUserId(1);
        model.setLastReadAtOpen(2);
        model.setMessages(messages({"1", "2"}));
        model.merge(messages({"2", "3", "4"}), Older::Keep);
        // Gathers from all rows, so a second divider, on 4 for example, would fail the comparison
        // as well.
        QList<qint64> dividers;
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.data(model.index(row), TimelineModel::ShowUnreadDividerRole).toBool())
                dividers << model.data(model.index(row), TimelineModel::MessageIdRole).toLongLong();
        }
        QCOMPARE(dividers, QList<qint64>{3});
    }
};

TAMIRO_TEST_MAIN_GUI(TestTimelineMerge)
#include "test_timeline_merge.moc"
