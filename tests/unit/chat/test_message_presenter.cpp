// A message presented on its own, as a list other than the timeline (pinned messages, search
// results) presents it: every part from one message and the presenter's context, the context
// setters reporting what changed, and the same presentation the timeline shows.

#include "models/message_page.h"
#include "screens/chat/message_presenter.h"
#include "screens/chat/timeline_model.h"

#include "test_main.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tamiro;

namespace {

// The same id sits in the poll tally of fullMessage(), which makes that vote the user's own once a
// presenter is told this id. The message's author is 3, so the message itself is someone else's.
constexpr qint64 self = 60;

// Goes through fromJson, so the tests need no other way of building a member. The role is fixed
// because no check here depends on it.
RoomMember member(qint64 id, const QString &name)
{
    return RoomMember::fromJson({{"id", id}, {"name", name}, {"role", "member"}});
}

// A message with every part: a mention, reactions, two attachments, a preview, a poll the
// own user voted in and a quote.
ChatMessage fullMessage()
{
    // The parts are chosen to tell sources apart. The mention names id 3, who is also the author,
    // yet the author's name here is shorter than the member name a test supplies. Attachment 9 has
    // no MIME type while 10 has one, and the tally holds one entry for two options.
    return ChatMessage::fromJson(
        {{"id", 8},
         {"user_id", 3},
         {"body", "@u3 さん **確認**"},
         {"created_at", "2019-03-01T09:30:00Z"},
         {"user", QJsonObject{{"id", 3}, {"name", "高橋"}, {"avatar_url", "http://x/3.png"}}},
         {"reaction_summary", QJsonArray{QJsonObject{{"emoji", "👍"}, {"count", 2}}}},
         {"attachments",
          QJsonArray{
              QJsonObject{{"id", 9}, {"original_name", "見積.xlsx"}, {"size_bytes", 2048}},
              QJsonObject{{"id", 10}, {"original_name", "写真.png"}, {"mime_type", "image/png"}}}},
         {"link_previews",
          QJsonArray{QJsonObject{{"url", "https://news.example.test/a"}, {"title", "見出し"}}}},
         {"poll", QJsonObject{{"id", 4},
                              {"question", "昼食は？"},
                              {"options", QJsonArray{"そば", "うどん"}},
                              {"tally", QJsonArray{QJsonObject{{"count", 1},
                                                               {"user_ids", QJsonArray{self}}}}}}},
         {"quoted_message", QJsonObject{{"id", 2},
                                        {"body", "元の**本文**"},
                                        {"user", QJsonObject{{"name", "佐藤"}}}}}});
}

} // namespace

// Every slot builds its own presenter, so no context carries over and the slots can run in any
// order.
class TestMessagePresenter : public QObject {
    Q_OBJECT

private slots:
    void presentsEveryPart()
    {
        // The context is complete before present() is called, since the result is a value taken
        // from the context as it stands at that moment.
        MessagePresenter presenter;
        presenter.setSelfUserId(self);
        presenter.setMembers(QList<RoomMember>{member(3, QStringLiteral("高橋 結衣"))});
        presenter.setAttachmentUrlBuilder(
            [](qint64 id) { return QStringLiteral("http://x/attachments/%1").arg(id); });

        const MessagePresentation shown = presenter.present(fullMessage());
        // The mention takes the member list's full name, while the author line below keeps the
        // name carried by the message itself.
        QVERIFY2(shown.bodyHtml.contains(QStringLiteral("@高橋 結衣")), qPrintable(shown.bodyHtml));
        QCOMPARE(shown.authorName, QStringLiteral("高橋"));
        QCOMPARE(shown.avatarUrl, QStringLiteral("http://x/3.png"));
        // An earlier year shows in full (the hour follows the local zone).
        QVERIFY2(shown.stampText.startsWith(QStringLiteral("2019/3/1 ")),
                 qPrintable(shown.stampText));

        QCOMPARE(shown.reactions.size(), 1);
        // The text is the emoji, a space and the count.
        QCOMPARE(shown.reactions.at(0).toMap().value("text").toString(), QStringLiteral("👍 2"));

        QCOMPARE(shown.attachments.size(), 2);
        const QVariantMap sheet = shown.attachments.at(0).toMap();
        // With no MIME type given, the .xlsx ending of the name is what leads to this kind.
        QCOMPARE(sheet.value("kind").toString(), QStringLiteral("spreadsheet"));
        QCOMPARE(sheet.value("icon").toString(), QStringLiteral("attachment-spreadsheet"));
        // 2048 bytes / 1024 = 2.0, shown with one decimal.
        QCOMPARE(sheet.value("sizeText").toString(), QStringLiteral("2.0 KB"));
        QCOMPARE(sheet.value("url").toString(), QStringLiteral("http://x/attachments/9"));
        QVERIFY(!sheet.value("isImage").toBool());
        QVERIFY(shown.attachments.at(1).toMap().value("isImage").toBool());

        QCOMPARE(shown.linkPreviews.size(), 1);
        // The label is the host part of the preview's address, without scheme or path.
        QCOMPARE(shown.linkPreviews.at(0).toMap().value("label").toString(),
                 QStringLiteral("news.example.test"));

        const QVariantList options = shown.poll.toMap().value("options").toList();
        // Both options appear although the tally has an entry for the first alone; the second
        // counts as having no votes.
        QCOMPARE(options.size(), 2);
        QVERIFY(options.at(0).toMap().value("votedByMe").toBool());
        QCOMPARE(options.at(0).toMap().value("votesText").toString(), QStringLiteral("1票"));
        QVERIFY(!options.at(1).toMap().value("votedByMe").toBool());

        const QVariantMap quote = shown.quote.toMap();
        QCOMPARE(quote.value("authorName").toString(), QStringLiteral("佐藤"));
        // The quote keeps its raw text with the asterisks, and its HTML form has them turned into
        // markup.
        QCOMPARE(quote.value("bodyText").toString(), QStringLiteral("元の**本文**"));
        QVERIFY(!quote.value("bodyHtml").toString().contains(QStringLiteral("**")));
        QVERIFY(quote.value("bodyPlain").toString().isEmpty()); // it has markup
    }

    void contextSettersSayWhatChanged()
    {
        MessagePresenter presenter;
        const ChatMessage message = fullMessage();
        // Presented before any context is set, this is the baseline the end of the test returns
        // to.
        const MessagePresentation plain = presenter.present(message);
        // Without members the token stays; without a builder there are no URLs; without an
        // own id no vote is the user's.
        QVERIFY(plain.bodyHtml.contains(QStringLiteral("@u3")));
        // A null QString equals an empty one here, so an empty address passes too.
        QCOMPARE(plain.attachments.at(0).toMap().value("url").toString(), QString());
        QVERIFY(!plain.poll.toMap()
                     .value("options")
                     .toList()
                     .at(0)
                     .toMap()
                     .value("votedByMe")
                     .toBool());

        // A setter returns true when the presentation could differ afterwards. The repeat with the
        // same id therefore returns false.
        QVERIFY(presenter.setSelfUserId(self));
        QVERIFY(!presenter.setSelfUserId(self));
        QVERIFY(presenter.setMembers(QList<RoomMember>{member(3, QStringLiteral("高橋"))}));
        // Other members with the same names change nothing a body shows.
        QVERIFY(!presenter.setMembers(QList<RoomMember>{member(3, QStringLiteral("高橋"))}));
        // Clearing the list takes away the name for id 3, which is a change. The empty list after
        // it offers no names either, so going from none to empty is not.
        QVERIFY(presenter.setMembers(std::nullopt));
        QVERIFY(!presenter.setMembers(QList<RoomMember>{}));

        // The members are cleared again by now, so the difference from the baseline comes from the
        // own id alone: the first poll option counts as the user's vote.
        QVERIFY(presenter.present(message) != plain);
        presenter.setSelfUserId(std::nullopt);
        // With the last piece of context gone the result equals the baseline, so nothing of the
        // earlier contexts lingers in the presenter.
        QCOMPARE(presenter.present(message), plain);
    }

    void oddMessageShowsNothing()
    {
        MessagePresenter presenter;
        // An empty object must parse and present without failing, and the result equals a
        // default-constructed presentation.
        const MessagePresentation shown = presenter.present(ChatMessage::fromJson({}));
        QCOMPARE(shown, MessagePresentation());
    }

    // A list that presents the fixture page's messages itself shows what the timeline shows.
    void sameAsTheTimeline()
    {
        // The directory macro has to expand to a string literal, because it is joined to the file
        // name at compile time.
        QFile file(QStringLiteral(TAMIRO_TEST_DATA_DIR "/messages_page_50.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<ChatMessage> messages =
            MessagePage::fromJson(QJsonDocument::fromJson(file.readAll()).object()).messages();
        // Guards the loop below, which would pass without comparing anything if the page could not
        // be parsed.
        QVERIFY(!messages.isEmpty());
        const QList<RoomMember> members{member(7, QStringLiteral("田中 太郎")),
                                        member(12, QStringLiteral("佐藤 花子"))};
        // One builder serves both sides. With the same own id, members and addresses, a difference
        // can only come from the presentation.
        const auto url = [](qint64 id) { return QStringLiteral("http://x/a/%1").arg(id); };

        TimelineModel timeline;
        timeline.setSelfUserId(7);
        timeline.setMembers(members);
        timeline.setAttachmentUrlBuilder(url);
        timeline.setMessages(messages);

        MessagePresenter presenter;
        presenter.setSelfUserId(7);
        presenter.setMembers(members);
        presenter.setAttachmentUrlBuilder(url);
        for (int row = 0; row < timeline.rowCount(); ++row) {
            const QModelIndex at = timeline.index(row);
            // The message is taken from the row being compared, so the check does not depend on
            // the order in which the model lists the page.
            const auto message = timeline.data(at, TimelineModel::MessageRole).value<ChatMessage>();
            const MessagePresentation shown = presenter.present(message);
            QCOMPARE(timeline.data(at, TimelineModel::BodyHtmlRole).toString(), shown.bodyHtml);
            QCOMPARE(timeline.data(at, TimelineModel::AuthorNameRole).toString(), shown.authorName);
            QCOMPARE(timeline.data(at, TimelineModel::StampTextRole).toString(), shown.stampText);
            QCOMPARE(timeline.data(at, TimelineModel::ReactionsRole).toList(), shown.reactions);
            QCOMPARE(timeline.data(at, TimelineModel::AttachmentsRole).toList(), shown.attachments);
            // Poll and quote are compared as variants, so a message without one must give the same
            // empty variant on both sides.
            QCOMPARE(timeline.data(at, TimelineModel::PollRole), shown.poll);
            QCOMPARE(timeline.data(at, TimelineModel::QuoteRole), shown.quote);
        }
    }
};

// The test class is declared with Q_OBJECT in a source file, so the moc output has to be included
// after it.
TAMIRO_TEST_MAIN_GUI(TestMessagePresenter)
#include "test_message_presenter.moc"
