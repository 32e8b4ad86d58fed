// The message actions against tamiro-devserver: what each sends, how the answer lands in the
// timeline (never before it), the notices of failures, the composer around a send, and what
// an answer does once the screen has closed.

#include "chat_devserver_fixture.h"

#include "providers/realtime_providers.h"
#include "screens/chat/message_composer_controller.h"
#include "screens/chat/message_composer_state.h"
#include "screens/chat/timeline_model.h"
#include "services/realtime/realtime_service.h"
#include "test_mode.h"

#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::testing;

namespace {

// The room every test works in. The same id is written out in the literal paths ("/rooms/2/...")
// and in the channel name "private-room.2", so a change here has to be made there too.
constexpr qint64 devTeam = 2;

// Puts the tenant's prefix before a tail, so "/rooms/2/read" becomes
// "/api/mobile/acme/rooms/2/read". The result serves both to look up recorded requests and to
// choose the path that is to fail or be delayed.
QString path(const QString &tail)
{
    return QStringLiteral("/api/mobile/acme") + tail;
}

} // namespace

// One server and one second user serve the whole run, while each test gets its own signed-in
// container and chat screen. A test acts on the screen, then checks three places: the requests the
// server recorded, the timeline, and the notices caught by the spy. Actions that return nothing
// are followed by a polling wait, since their answer arrives later through the event loop.
// Expected row counts are measured against a count taken inside the test, never against a fixed
// total.
class TestChatActions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_server = startDevServer();
        m_other = std::make_unique<OtherUser>(*m_server, suzuki);
        QVERIFY(m_files.isValid());
    }

    void init()
    {
        // Cleared before the screen starts, so the subscription line awaited below can only come
        // from this test's screen and not from an earlier one.
        m_log.clear();
        // Lifts the failures and delays a previous test may have set, before sign-in and loading
        // make their own requests.
        m_server->testMode().reset();
        m_server->testMode().clearRequests();
        m_container = signedInContainer(*m_server);
        // The screen keeps working with the container through a raw pointer, so the container has
        // to outlive it; cleanup() releases them in that order.
        m_state = std::make_unique<ChatScreenState>(m_container.get(), fastOptions());
        m_state->setRoomId(devTeam);
        m_state->start();
        // Loading and the channel subscription finish independently, so both are awaited. Without
        // the second wait, a test that relies on a live event could act before the channel is
        // listening.
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->loading(), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_log.contains(QStringLiteral("[Realtime] subscribed: private-room.2")), kTimeout);
        // Created only after loading, so the tests count just the notices their own actions cause.
        m_snackbars = std::make_unique<QSignalSpy>(m_state.get(), &ChatScreenState::notice);
        // Drops what signing in and loading requested. Checks such as "exactly one POST" then see
        // the test's requests alone.
        m_server->testMode().clearRequests();
    }

    void cleanup()
    {
        // Reverse order of creation: the spy watches the screen, and the screen uses the
        // container. Resetting an empty pointer does nothing, so this also works after
        // closedScreenShowsNothing(), which has already released the first two.
        m_snackbars.reset();
        m_state.reset();
        m_container.reset();
    }

    void sendWithQuote()
    {
        // messages() runs from oldest to newest, so last() is the newest message. The model's rows
        // run the other way, which is why the message just sent is expected at row 0 further down.
        const qint64 quoted = m_state->timeline()->messages().last().id();
        m_state->setQuoteTarget(quoted);
        QVERIFY(m_state->hasQuoteTarget());
        QCOMPARE(m_state->quoteTarget()->id(), quoted);
        QSignalSpy sent(m_state.get(), &ChatScreenState::sent);
        QVERIFY(await(m_state->sendMessage(QStringLiteral("引用して返信"), {})));
        const auto posts = m_server->testMode().requestsTo(path("/rooms/2/messages"), "POST");
        QCOMPARE(posts.size(), 1);
        // The send is a multipart form, so the fields are looked for by their part names in the
        // raw body.
        QVERIFY(posts.at(0).body.contains("name=\"quoted_message_id\""));
        QVERIFY(posts.at(0).body.contains(QByteArray::number(quoted)));
        QVERIFY(posts.at(0).body.contains("name=\"body\""));
        // A successful send uses the quote up; failures() checks the opposite case, where it
        // stays.
        QVERIFY(!m_state->hasQuoteTarget());
        QCOMPARE(sent.size(), 1);
        const ChatMessage mine = m_state->timeline()->messages().last();
        QVERIFY(mine.quotedMessage().has_value());
        QCOMPARE(m_state->timeline()->rowOf(mine.id()), 0);
        // The mark-read request follows the send on its own and may not be out yet when
        // sendMessage() has finished, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_server->testMode().requestsTo(path("/rooms/2/read"), "POST").isEmpty(), kTimeout);
    }

    void sendNothingDoesNothing()
    {
        // Text that is only whitespace, with no files, counts as nothing to send: the result is
        // false and no request leaves the client.
        QVERIFY(!await(m_state->sendMessage(QStringLiteral("   \n "), {})));
        QVERIFY(m_server->testMode().requestsTo(path("/rooms/2/messages"), "POST").isEmpty());
    }

    void sendFilesOnlyAndDeleteOneAttachment()
    {
        const QStringList files{writeFile("メモ.txt", "一つ目"), writeFile("b.csv", "a,b\n1,2\n")};
        QVERIFY(await(m_state->sendMessage(QString(), files)));
        const auto posts = m_server->testMode().requestsTo(path("/rooms/2/messages"), "POST");
        QCOMPARE(posts.size(), 1);
        // With no text the body field is left out altogether, not sent empty. Each file becomes
        // its own "attachments[]" part, so two files give a count of 2.
        QVERIFY(!posts.at(0).body.contains("name=\"body\""));
        QCOMPARE(posts.at(0).body.count("name=\"attachments[]\""), 2);
        const ChatMessage mine = m_state->timeline()->messages().last();
        QCOMPARE(mine.attachments().size(), 2);
        // Both ids are read from the copy taken before the deletion; the timeline's own entry
        // changes once the answer lands.
        const qint64 first = mine.attachments().at(0).id();
        const qint64 second = mine.attachments().at(1).id();

        m_state->deleteAttachment(mine.id(), first);
        QTRY_COMPARE_WITH_TIMEOUT(m_state->timeline()->messageById(mine.id())->attachments().size(),
                                  1, kTimeout);
        // Checking the id that remains, not only the count, shows that the right one of the two
        // attachments was removed.
        QCOMPARE(m_state->timeline()->messageById(mine.id())->attachments().at(0).id(), second);
        QCOMPARE(m_snackbars->size(), 0);
    }

    void editPinReactVote()
    {
        const ChatMessage mine = sendText(QStringLiteral("編集前"));
        // Edit: the text is sent as written (trimmed), the answer's body and time replace.
        m_state->editMessage(mine.id(), QStringLiteral("  @u3 編集後  "));
        QTRY_COMPARE_WITH_TIMEOUT(m_state->timeline()->messageById(mine.id())->body(),
                                  std::optional<QString>("@u3 編集後"), kTimeout);
        QVERIFY(m_state->timeline()->messageById(mine.id())->isEdited());
        const auto edits = m_server->testMode().requestsTo(
            path("/messages/") + QString::number(mine.id()), "PATCH");
        QCOMPARE(QJsonDocument::fromJson(edits.at(0).body).object().value("body").toString(),
                 QStringLiteral("@u3 編集後"));
        // Blank edits send nothing.
        m_server->testMode().clearRequests();
        m_state->editMessage(mine.id(), QStringLiteral("   "));
        // There is no event to wait for when nothing should happen, so a fixed pause gives a
        // wrongly sent request time to be recorded.
        QTest::qWait(100);
        QVERIFY(m_server->testMode()
                    .requestsTo(path("/messages/") + QString::number(mine.id()), "PATCH")
                    .isEmpty());

        // Pin and unpin: the service decides, the answer is applied.
        m_state->togglePin(mine.id());
        // The pin must have landed before the second toggle. Otherwise the later wait for "not
        // pinned" would pass at once on a message that was never pinned.
        QTRY_VERIFY_WITH_TIMEOUT(m_state->timeline()->messageById(mine.id())->isPinned(), kTimeout);
        QVERIFY(m_state->timeline()->messageById(mine.id())->pinnedBy().has_value());
        m_state->togglePin(mine.id());
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->timeline()->messageById(mine.id())->isPinned(),
                                 kTimeout);
        QCOMPARE(m_state->timeline()->messageById(mine.id())->pinnedBy(), std::nullopt);

        // Reaction: the whole new list.
        m_state->toggleReaction(mine.id(), QStringLiteral("🎉"));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_state->timeline()->messageById(mine.id())->reactionSummary().size(), 1, kTimeout);
        QCOMPARE(m_state->timeline()->messageById(mine.id())->reactionSummary().at(0).emoji(),
                 QStringLiteral("🎉"));
        QCOMPARE(m_snackbars->size(), 0);
    }

    void pollComesThroughTheLiveEvent()
    {
        // Taken before the poll is created, so that its arrival shows as exactly one row more.
        const int before = m_state->timeline()->rowCount();
        m_state->createPoll(QStringLiteral("忘年会の日程"),
                            {QStringLiteral("金曜"), QStringLiteral("土曜")}, true);
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_server->testMode().requestsTo(path("/rooms/2/polls"), "POST").isEmpty(), kTimeout);
        const auto body =
            QJsonDocument::fromJson(
                m_server->testMode().requestsTo(path("/rooms/2/polls"), "POST").at(0).body)
                .object();
        QCOMPARE(body.value("question").toString(), QStringLiteral("忘年会の日程"));
        QCOMPARE(body.value("options").toArray().size(), 2);
        QCOMPARE(body.value("multiple").toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(m_state->timeline()->rowCount(), before + 1, kTimeout);
        const ChatMessage poll = m_state->timeline()->messages().last();
        QVERIFY(poll.poll().has_value());
        // Time for a second copy to turn up. The creator could hear of the poll both from the
        // answer and from the live event, and the timeline must still hold it once.
        QTest::qWait(200);
        QCOMPARE(m_state->timeline()->rowCount(), before + 1); // one entry only

        // Voting replaces the tally.
        m_state->vote(poll.id(), 1);
        // Options are numbered from 0, so a vote for 1 goes to "土曜", and the tally is keyed by the
        // same number. An option without votes may have no entry, in which case value() gives a
        // default one with no votes.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_state->timeline()->messageById(poll.id())->poll()->tally().value(1).count(), 1,
            kTimeout);
        // The view's side of the same vote: the message id is turned into its row, and the poll
        // role gives the options as a list of maps in the order they were created.
        const QModelIndex row = m_state->timeline()->index(m_state->timeline()->rowOf(poll.id()));
        const QVariantList options =
            row.data(TimelineModel::PollRole).toMap().value("options").toList();
        QVERIFY(options.at(1).toMap().value("votedByMe").toBool());
        QCOMPARE(m_state->timeline()->messageById(poll.id())->poll()->question(),
                 QStringLiteral("忘年会の日程"));
    }

    void deleteOwnMessage()
    {
        const ChatMessage mine = sendText(QStringLiteral("消します"));
        // The message is made the quote target first, so that its deletion has to clear the target
        // as well; a reply could not quote a message that is gone.
        m_state->setQuoteTarget(mine.id());
        m_state->deleteMessage(mine.id());
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->timeline()->contains(mine.id()), kTimeout);
        QVERIFY(!m_state->hasQuoteTarget());
    }

    void failures_data()
    {
        // Each row names the action to run, the path that is to fail and the start of the expected
        // notice. The parts in braces are ids known only at run time; failures() fills them in.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("send") << "send"
                              << "/rooms/2/messages"
                              << "送信に失敗: ";
        QTest::newRow("edit") << "edit"
                              << "/messages/{id}"
                              << "編集失敗: ";
        QTest::newRow("delete") << "delete"
                                << "/messages/{id}"
                                << "削除に失敗: ";
        QTest::newRow("pin") << "pin"
                             << "/messages/{id}/pin"
                             << "ピン留めに失敗: ";
        QTest::newRow("react") << "react"
                               << "/messages/{id}/reactions"
                               << "リアクションに失敗: ";
        QTest::newRow("vote") << "vote"
                              << "/polls/{poll}/vote"
                              << "投票に失敗: ";
        QTest::newRow("poll") << "poll"
                              << "/rooms/2/polls"
                              << "投票作成に失敗: ";
        QTest::newRow("attachment") << "attachment"
                                    << "/attachments/{attachment}"
                                    << "添付削除失敗: ";
    }

    void failures()
    {
        QFETCH(QString, action);
        QFETCH(QString, failing);
        QFETCH(QString, prefix);
        // A message of our own with a poll-free body and an attachment, and a poll.
        QVERIFY(await(m_state->sendMessage(QStringLiteral("失敗用"), {writeFile("x.txt", "x")})));
        const ChatMessage mine = m_state->timeline()->messages().last();
        // The poll comes from the other user, so it reaches this screen without any action here.
        // It must be in the timeline before the snapshot below, or its late arrival would look
        // like a change made by the failed action.
        const ChatMessage pollMessage =
            await(m_other->api.createPoll(acme, devTeam, QStringLiteral("質問"),
                                          {QStringLiteral("A"), QStringLiteral("B")}, false));
        QTRY_VERIFY_WITH_TIMEOUT(m_state->timeline()->contains(pollMessage.id()), kTimeout);
        m_state->setQuoteTarget(mine.id());
        // A copy of the whole list, compared again after the failure: no action may show its
        // effect before the service has accepted it.
        const QList<ChatMessage> before = m_state->timeline()->messages();

        // With a message id of 57, "/messages/{id}/pin" becomes "/messages/57/pin". A row without
        // a given placeholder is left as it is.
        failing.replace("{id}", QString::number(mine.id()));
        failing.replace("{poll}", QString::number(pollMessage.poll()->id()));
        failing.replace("{attachment}", QString::number(mine.attachments().at(0).id()));
        // Set only now, because the preparation above posts to "/rooms/2/messages" itself, the
        // very path the "send" row makes fail.
        m_server->testMode().failPath(path(failing), 500);

        // The calls are not awaited; the notice is what tells that the answer has come. An action
        // name that matches no branch would send nothing, and the wait below would time out.
        if (action == "send")
            m_state->send(QStringLiteral("届かない"), {});
        else if (action == "edit")
            m_state->editMessage(mine.id(), QStringLiteral("変更"));
        else if (action == "delete")
            m_state->deleteMessage(mine.id());
        else if (action == "pin")
            m_state->togglePin(mine.id());
        else if (action == "react")
            m_state->toggleReaction(mine.id(), QStringLiteral("👍"));
        else if (action == "vote")
            m_state->vote(pollMessage.id(), 0);
        else if (action == "poll")
            m_state->createPoll(QStringLiteral("Q"), {QStringLiteral("1"), QStringLiteral("2")},
                                false);
        else if (action == "attachment")
            m_state->deleteAttachment(mine.id(), mine.attachments().at(0).id());

        QTRY_COMPARE_WITH_TIMEOUT(m_snackbars->size(), 1, kTimeout);
        const QString text = m_snackbars->at(0).at(0).toString();
        // The notice has to go on after the prefix, so a bare "送信に失敗: " without a reason does not
        // pass.
        QVERIFY2(text.startsWith(prefix) && text.size() > prefix.size(), qPrintable(text));
        QCOMPARE(m_state->timeline()->messages(), before);
        // A failed send keeps the quote target (and so do the others).
        QVERIFY(m_state->hasQuoteTarget());
    }

    void composerKeepsWhatFailedToSend()
    {
        MessageComposerState *composer = m_state->composer();
        QVERIFY(composer);
        const QString file = writeFile("残る.txt", "x");
        composer->controller()->addAttachment(file);
        composer->textEdited(QStringLiteral("送れない文"), 5);
        m_server->testMode().failPath(path("/rooms/2/messages"), 500);
        const int rows = m_state->timeline()->rowCount();
        composer->send();
        QTRY_COMPARE_WITH_TIMEOUT(m_snackbars->size(), 1, kTimeout);
        // The notice and the end of the sending state are separate steps, so the second is awaited
        // too before the text and files are compared.
        QTRY_VERIFY_WITH_TIMEOUT(!composer->isSending(), kTimeout);
        QCOMPARE(composer->text(), QStringLiteral("送れない文"));
        QCOMPARE(composer->controller()->attachments(), QStringList{file});
        QCOMPARE(m_state->timeline()->rowCount(), rows);

        // Once the service is back, the same send goes out and the composer empties.
        m_server->testMode().reset();
        QSignalSpy sent(m_state.get(), &ChatScreenState::sent);
        composer->send();
        // The sent signal may come before the composer has emptied itself, so the text gets a wait
        // of its own.
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(composer->text(), QString(), kTimeout);
        QVERIFY(composer->controller()->attachments().isEmpty());
        QCOMPARE(m_state->timeline()->messages().last().body(),
                 std::optional<QString>("送れない文"));
    }

    void closedScreenShowsNothing_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("sent after closing") << false;
        QTest::newRow("failed after closing") << true;
    }

    // A send still on its way when the screen closes: its answer reaches nobody.
    void closedScreenShowsNothing()
    {
        QFETCH(bool, fails);
        const QString posts = path("/rooms/2/messages");
        // Taken from the container, which stays alive when the screen is closed below, so the
        // holders can still be counted afterwards.
        auto realtime = m_container->read(realtimeServiceProvider);
        QCOMPARE(realtime->roomHolders(devTeam), 1);
        // The delay keeps the answer outstanding long enough for the screen to be destroyed in
        // between.
        m_server->testMode().delayPath(posts, std::chrono::milliseconds(300), "POST");
        if (fails)
            m_server->testMode().failPath(posts, 500, "POST");
        m_state->send(QStringLiteral("閉じた後"), {});
        // The screen may close only once the server has recorded the POST; closing earlier would
        // test a send that never left.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->testMode().requestsTo(posts, "POST").isEmpty(),
                                 kTimeout);
        // The same order as in cleanup(): the spy goes before the screen it watches.
        m_snackbars.reset();
        m_state.reset();
        // The screen's claim on the room's channel went with it; nobody else held it.
        QCOMPARE(realtime->roomHolders(devTeam), 0);
        QVERIFY(!realtime->subscribedChannels().contains(QStringLiteral("private-room.2")));

        // From here on, every recorded request was made after the closing, which is what the last
        // two checks rely on.
        m_server->testMode().clearRequests();
        if (fails) {
            // The failure comes back to the client (and goes no further).
            const auto failureLogged = [this] {
                // The client's own log is the only witness left once the screen and its spy are
                // gone. init() cleared it, so a 500 logged by an earlier test cannot match.
                const QStringList lines = m_log.linesWithTag(QStringLiteral("API"));
                return std::any_of(lines.begin(), lines.end(), [](const QString &line) {
                    return line.contains(QStringLiteral("/rooms/2/messages → 500"));
                });
            };
            QTRY_VERIFY_WITH_TIMEOUT(failureLogged(), kTimeout);
        } else {
            // The message got there; its answer has nobody to go to.
            QTRY_VERIFY_WITH_TIMEOUT(containsBody(QStringLiteral("閉じた後")), kTimeout);
        }
        // Twice the 300 ms delay, so that a follow-up request set off by the answer would have
        // been recorded by now.
        QTest::qWait(600);
        // No mark-read, no receipts: nothing ran on behalf of the closed screen.
        QVERIFY(m_server->testMode().requestsTo(path("/rooms/2/read"), "POST").isEmpty());
        QVERIFY(m_server->testMode().requestsTo(path("/rooms/2/receipts"), "GET").isEmpty());
    }

private:
    // The service holds a message with this text in the room.
    bool containsBody(const QString &body)
    {
        // Asked as the other user, independently of the screen, which may be closed already. Only
        // the one page returned is searched, and each retry of a waiting caller fetches it anew.
        const auto page = await(m_other->api.fetchMessages(acme, devTeam));
        const QList<ChatMessage> messages = page.messages();
        return std::any_of(messages.begin(), messages.end(),
                           [&](const ChatMessage &m) { return m.body() == body; });
    }

    ChatMessage sendText(const QString &text)
    {
        const int before = m_state->timeline()->rowCount();
        // QVERIFY and QCOMPARE leave the enclosing function with a plain return, which a function
        // returning a ChatMessage cannot have. The lambda returns nothing, so they can be used
        // inside it.
        [&] {
            QVERIFY(await(m_state->sendMessage(text, {})));
            QCOMPARE(m_state->timeline()->rowCount(), before + 1);
        }();
        return m_state->timeline()->messages().last();
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        // The directory is shared by the whole run, and writing a name again replaces the old
        // content, as each row of failures() does with "x.txt". The file is closed when `out` goes
        // out of scope, before the caller gets to use the path.
        const QString file = m_files.filePath(name);
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(content);
        return file;
    }

    // Members are destroyed from the last to the first, so the server, declared first, outlives
    // everything that talks to it.
    std::unique_ptr<devserver::DevServer> m_server;
    std::unique_ptr<OtherUser> m_other;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<ChatScreenState> m_state;
    // Catches the screen's notice signal; each entry's first argument is the text shown. It is
    // empty outside the span between init() and cleanup().
    std::unique_ptr<QSignalSpy> m_snackbars;
    QTemporaryDir m_files;
    LogCapture m_log;
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
TAMIRO_TEST_MAIN_GUI(TestChatActions)
#include "test_chat_actions.moc"
