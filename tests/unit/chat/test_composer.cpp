// The composer's logic: mention detection and the picker, keys, mention conversion, slash
// commands, sending, drafts and the typing throttle.

#include "test_main.h"

#include "task_wait.h"

#include "platform/preferences/preferences_store.h"
#include "screens/chat/composer_text.h"
#include "screens/chat/message_composer_state.h"
#include "services/drafts/draft_storage.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::chat_detail;
using namespace std::chrono_literals;

namespace {

// Tests the composer at two levels: first the free functions that find, filter, insert and convert
// mentions and parse slash commands, then MessageComposerState as a whole. The state reaches the
// outside through hooks that write to one Record, and a test reads that record to see what was
// sent, toggled or reported. init() gives each test an empty preferences file, a new draft store
// and a blank record. Drafts are saved after a delay and loading may finish later, so tests that
// depend on either wait for it.
QList<MentionMember> members()
{
    return {{1, QStringLiteral("Alice"), std::nullopt},
            {2, QStringLiteral("Bob"), QStringLiteral("https://e.test/b.png")},
            {3, QStringLiteral("田中"), std::nullopt},
            {4, QStringLiteral("Carol"), std::nullopt},
            {5, QStringLiteral("Dave"), std::nullopt},
            {6, QStringLiteral("Eve"), std::nullopt},
            {7, QStringLiteral("田中太郎"), std::nullopt},
            {8, QStringLiteral("Mallory"), std::nullopt},
            {9, QStringLiteral("Walter"), std::nullopt}};
}

// Keeps the order of the rows, so expected lists can be written as plain ids; the channel row
// appears as -1.
QList<qint64> ids(const QList<MentionMember> &rows)
{
    QList<qint64> out;
    for (const auto &row : rows)
        out.append(row.id);
    return out;
}

// Holds a send back until the test opens it. A signal of our own: awaited through a queued
// connection, a signal with Qt's private-signal argument hands the slot a null reference.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

AppUser user(qint64 id, const QString &name)
{
    return AppUser::fromJson(QJsonObject{{"id", id}, {"name", name}, {"email", "x@e.test"}});
}

} // namespace

class TestComposer : public QObject {
    Q_OBJECT
private:
    // One directory serves the whole run, so every test uses the same prefs.ini path and relies on
    // init() to remove the file.
    QTemporaryDir m_dir;
    std::shared_ptr<SettingsPreferencesStore> m_store;
    std::shared_ptr<DraftStorage> m_drafts;

    // What the composer did outside itself.
    struct Record {
        // The body as it reached the send hook, after mention and command conversion, with the
        // attached file paths.
        QList<std::pair<QString, QStringList>> sent;
        QList<int> dndMinutes;
        QList<AuthResult> loggedIn;
        QList<QString> typing;
        int activity = 0;
        // Pretend time in milliseconds. It moves only when a test adds to it, so the typing
        // throttle is tested without waiting.
        qint64 clock = 100000;
        bool failSend = false;
        bool failFetchMe = false;
        // Optional so that a test can take the user away; the hook reads it at each call, so a
        // later change takes effect.
        std::optional<AppUser> me = user(42, QStringLiteral("山田"));
    };
    Record m_rec;

    // The hooks keep a pointer to m_rec, not a copy. init() assigns a blank record in place, which
    // keeps the pointer valid, and a composer must not outlive this object.
    MessageComposerState::Hooks hooks()
    {
        Record *rec = &m_rec;
        MessageComposerState::Hooks h;
        // A coroutine lambda reads its captures through the closure, not from its own frame, so
        // the hook must stay alive until the task has ended.
        h.send = [rec](QString body, QStringList files) -> QCoro::Task<> {
            // Thrown inside the coroutine, this becomes the failure of the task and reaches
            // whoever awaits it, not the code that merely calls the hook.
            if (rec->failSend)
                throw std::runtime_error("network down");
            rec->sent.append({body, files});
            co_return;
        };
        h.currentUser = [rec] { return rec->me; };
        h.setDnd = [rec](int minutes) -> QCoro::Task<> {
            rec->dndMinutes.append(minutes);
            co_return;
        };
        h.fetchMe = [rec]() -> QCoro::Task<AuthResult> {
            if (rec->failFetchMe)
                throw std::runtime_error("me failed");
            co_return AuthResult{user(42, QStringLiteral("山田")), {}, std::nullopt};
        };
        h.setLoggedIn = [rec](const AuthResult &r) { rec->loggedIn.append(r); };
        h.sendTyping = [rec](qint64 room, const QString &name) {
            // Joins room and name so one string checks both, such as "11:山田".
            rec->typing.append(QString::number(room) + u':' + name);
        };
        h.recordActivity = [rec] { ++rec->activity; };
        h.clock = [rec] { return rec->clock; };
        return h;
    }

    // The draft may still be loading when this returns; a test that needs it settled waits for
    // isDraftLoaded().
    std::unique_ptr<MessageComposerState> composer(qint64 room = 3)
    {
        auto state = std::make_unique<MessageComposerState>(room, m_drafts, hooks());
        state->setCandidates(members());
        state->start();
        return state;
    }

    QString stored(qint64 room)
    {
        return SettingsPreferencesStore(m_dir.filePath("prefs.ini"))
            .stringValue(QStringLiteral("tamiro-draft-room-") + QString::number(room))
            .value_or(QStringLiteral("<none>"));
    }

    // Types the text as a person would: the field reports the new value with the cursor at
    // the end.
    static void type(MessageComposerState &state, const QString &text)
    {
        // The cursor counts UTF-16 units, as QString::size() does.
        state.textEdited(text, int(text.size()));
    }

private slots:
    void init()
    {
        // The file goes before the store opens it; otherwise a draft left by an earlier test would
        // load into the next composer.
        QFile::remove(m_dir.filePath("prefs.ini"));
        m_store = std::make_shared<SettingsPreferencesStore>(m_dir.filePath("prefs.ini"));
        // The 20 ms save delay is short enough for the 60 ms waits below to outlast it.
        m_drafts = std::make_shared<DraftStorage>(m_store, 20ms);
        m_rec = Record{};
    }

    void mentionStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("start"); // -1: no mention
        QTest::newRow("@ alone") << "@" << 1 << 0;
        // The result is the index of the @ itself: in "hi @al" it is 3, with the cursor at the
        // end, 6.
        QTest::newRow("after a space") << "hi @al" << 6 << 3;
        QTest::newRow("after a line feed") << "hi\n@al" << 6 << 3;
        QTest::newRow("after a tab") << "hi\t@" << 4 << 3;
        // A mention has to begin the text or follow white space; here the letter before the @
        // rules it out.
        QTest::newRow("mail address") << "a@b" << 3 << -1;
        QTest::newRow("after Japanese") << "確認@田" << 4 << -1;
        // White space between the @ and the cursor ends the mention.
        QTest::newRow("space in the query") << "@al ice" << 7 << -1;
        QTest::newRow("cursor before the @") << "x @al" << 2 << -1;
        // Text behind the cursor plays no part: up to 5 the text reads "x @al", and its @ is at 2.
        QTest::newRow("cursor in the query") << "x @alice" << 5 << 2;
        QTest::newRow("cursor 0") << "@a" << 0 << -1;
        QTest::newRow("no @") << "hello" << 5 << -1;
    }
    void mentionStart()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, start);
        const auto found = mentionStartAt(text, cursor);
        QCOMPARE(found ? int(*found) : -1, start);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("expected");
        // The channel row comes on top of the seven members, so there are eight rows, and members
        // 8 and 9 drop out.
        QTest::newRow("empty: channel and the first 7")
            << "" << QList<qint64>{-1, 1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("a: prefix of all, channel first, contains a")
            << "a" << QList<qint64>{-1, 1, 4, 5, 8, 9};
        QTest::newRow("ch: prefix of channel") << "ch" << QList<qint64>{-1};
        // Carol is the one name containing "ol". The channel row needs a query that starts
        // "channel" or "all"; being contained in a word is not enough.
        QTest::newRow("two letters, no prefix: no channel row") << "ol" << QList<qint64>{4};
        QTest::newRow("case-insensitive contains") << "ALI" << QList<qint64>{1};
        QTest::newRow("Japanese contains") << "田中" << QList<qint64>{3, 7};
        QTest::newRow("nothing") << "zz" << QList<qint64>{};
    }
    void filter()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ids(filterMentions(members(), query)), expected);
    }

    void filterCapsAtSeven()
    {
        QList<MentionMember> many;
        for (int i = 1; i <= 20; ++i)
            many.append({i, QStringLiteral("member %1").arg(i), std::nullopt});
        // All 20 names match "mem", but the limit is seven. The empty query gives eight because
        // the channel row is not counted against that limit.
        QCOMPARE(filterMentions(many, QStringLiteral("mem")).size(), 7);
        QCOMPARE(filterMentions(many, QString()).size(), 8);
    }

    void insertMention_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<qint64>("member");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("newCursor");
        // Characters 3 to 6, "@al", give way to "@Alice " with its trailing space, so the cursor
        // lands at 3 + 7 = 10.
        QTest::newRow("replaces the query")
            << "hi @al" << 3 << 6 << qint64(1) << "hi @Alice " << 10;
        // The inserted space and the one already before "see" both stay, hence the double space;
        // the cursor sits between them, at 4.
        QTest::newRow("keeps text after the cursor")
            << "@ta see" << 0 << 3 << qint64(3) << "@田中  see" << 4;
        QTest::newRow("channel") << "@a" << 0 << 2 << qint64(-1) << "@channel " << 9;
    }
    void insertMention()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, cursor);
        QFETCH(qint64, member);
        QFETCH(QString, result);
        QFETCH(int, newCursor);
        // Stands for id -1, which no member has, so the loop below leaves it in place for the
        // channel row.
        MentionMember m = MentionMember::channel();
        for (const auto &candidate : members()) {
            if (candidate.id == member)
                m = candidate;
        }
        // Qualified because this slot has the same name and would hide the free function.
        const TextEdit edit = chat_detail::insertMention(text, start, cursor, m);
        QCOMPARE(edit.text, result);
        QCOMPARE(int(edit.cursor), newCursor);
    }

    void convertForSend_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // "@田中" is also the start of "@田中太郎". Replacing the shorter name first would leave
        // "@u3太郎".
        QTest::newRow("longer name first") << "@田中太郎 と @田中 へ"
                                           << "@u7 と @u3 へ";
        QTest::newRow("channel stays") << "@channel 全員"
                                       << "@channel 全員";
        // No word boundary is needed on either side: "@Bob" is converted within "x@Bobby" and "by"
        // stays behind it.
        QTest::newRow("typed, not picked, and mid-word") << "x@Bobby"
                                                         << "x@u2by";
        QTest::newRow("case-sensitive") << "@bob @Bob"
                                        << "@bob @u2";
        QTest::newRow("every occurrence") << "@Eve @Eve"
                                          << "@u6 @u6";
        QTest::newRow("nothing to convert") << "hello"
                                            << "hello";
    }
    void convertForSend()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(convertMentionsForSend(text, members()), expected);
    }
    void convertSkipsBlankNames()
    {
        QList<MentionMember> list = members();
        // With an empty name the text to look for would be a bare "@", and each one would turn
        // into "@u99".
        list.append({99, QString(), std::nullopt});
        QCOMPARE(convertMentionsForSend(QStringLiteral("a @ b @Eve"), list),
                 QStringLiteral("a @ b @u6"));
    }

    void slashParse()
    {
        // The name is lower-cased, and the spaces on both sides of the argument are dropped.
        auto c = parseSlashCommand(QStringLiteral("/DND   30  "));
        QCOMPARE(c.name, QStringLiteral("dnd"));
        QCOMPARE(c.argument, QStringLiteral("30"));
        // A line feed separates the command from its argument just as a space does.
        c = parseSlashCommand(QStringLiteral("/me\n手を振る"));
        QCOMPARE(c.name, QStringLiteral("me"));
        QCOMPARE(c.argument, QStringLiteral("手を振る"));
        c = parseSlashCommand(QStringLiteral("/shrug"));
        // A null and an empty QString compare equal, so either passes as no argument.
        QCOMPARE(c.argument, QString());
    }

    void shortcuts()
    {
        const QStringList lines = shortcutsText().split(u'\n');
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.at(0), QStringLiteral("Enter             メッセージ送信 ( デスクトップ )"));
        QCOMPARE(lines.at(4), QStringLiteral("/shrug [text]     ¯\\_(ツ)_/¯ を付ける"));
        QCOMPARE(lines.at(7), QStringLiteral("/shortcuts        このヘルプ"));
    }

    // --- the composer ---------------------------------------------------------------------

    void pickerByKeys()
    {
        auto state = composer();
        QSignalSpy replaced(state.get(), &MessageComposerState::textReplaced);
        type(*state, QStringLiteral("hi @"));
        QVERIFY(state->isMentionOpen());
        QCOMPARE(state->filteredMentions().size(), 8);
        // The return value tells whether the composer took the key. Up from row 0 goes round to
        // row 7, the last of eight.
        QVERIFY(state->handleKeyPress(Qt::Key_Up, 0, false));
        QCOMPARE(state->mentionIndex(), 7); // wrapped to the last
        QVERIFY(state->handleKeyPress(Qt::Key_Down, 0, false));
        QCOMPARE(state->mentionIndex(), 0); // and back to the first
        QVERIFY(state->handleKeyPress(Qt::Key_Down, 0, false));
        QVERIFY(state->handleKeyPress(Qt::Key_Down, 0, false));
        // Row 0 is the channel and row 1 Alice, so 2 is Bob.
        QCOMPARE(state->mentionIndex(), 2);
        // Enter during an input-method composition neither selects nor sends.
        QVERIFY(!state->handleKeyPress(Qt::Key_Return, 0, true));
        QVERIFY(state->isMentionOpen());
        QVERIFY(m_rec.sent.isEmpty());
        // Enter picks the highlighted row (Bob).
        QVERIFY(state->handleKeyPress(Qt::Key_Enter, Qt::KeypadModifier, false));
        QCOMPARE(state->text(), QStringLiteral("hi @Bob "));
        // "hi " is 3 long and "@Bob " 5, so the cursor ends up at 8, after the added space.
        QCOMPARE(state->cursorPosition(), 8);
        QVERIFY(!state->isMentionOpen());
        QCOMPARE(replaced.last().at(0).toString(), QStringLiteral("hi @Bob "));
        // The Enter that picks a row must not send the message as well.
        QVERIFY(m_rec.sent.isEmpty());
    }

    void escapeClosesThePicker()
    {
        auto state = composer();
        type(*state, QStringLiteral("@al"));
        QVERIFY(state->isMentionOpen());
        QCOMPARE(state->mentionQuery(), QStringLiteral("al"));
        QVERIFY(state->handleKeyPress(Qt::Key_Escape, 0, false));
        QVERIFY(!state->isMentionOpen());
        // With the picker closed, Escape is no longer the composer's and is left to others.
        QVERIFY(!state->handleKeyPress(Qt::Key_Escape, 0, false));
    }

    void mailAddressNeverOpens()
    {
        auto state = composer();
        type(*state, QStringLiteral("me@example"));
        QVERIFY(!state->isMentionOpen());
        QVERIFY(state->property("mentionRows").toList().isEmpty());
    }

    void selectionClosesThePicker()
    {
        auto state = composer();
        type(*state, QStringLiteral("@al"));
        QVERIFY(state->isMentionOpen());
        // The text and cursor are unchanged; the last two arguments report a selection from 1 to
        // 3, and that alone closes the picker.
        state->textEdited(QStringLiteral("@al"), 3, 1, 3);
        QVERIFY(!state->isMentionOpen());
    }

    void shiftEnterAndRepeats()
    {
        auto state = composer();
        type(*state, QStringLiteral("line"));
        QVERIFY(!state->handleKeyPress(Qt::Key_Return, Qt::ShiftModifier, false));
        // The last argument marks a repeat from a held key, so keeping Enter down does not send.
        QVERIFY(!state->handleKeyPress(Qt::Key_Return, 0, false, true));
        QVERIFY(!state->handleKeyPress(Qt::Key_A, 0, false));
        QVERIFY(m_rec.sent.isEmpty());
        QVERIFY(state->handleKeyPress(Qt::Key_Return, 0, false));
        // The key starts the send without giving the test a task to await, so the test polls for
        // the result.
        QTRY_COMPARE(m_rec.sent.size(), 1);
        QCOMPARE(m_rec.sent.at(0).first, QStringLiteral("line"));
    }

    void sendConvertsMentionsAndClears()
    {
        auto state = composer();
        // Lets the draft load end first, so that it cannot complete in the middle of the checks.
        QTRY_VERIFY(state->isDraftLoaded());
        state->controller()->addAttachment(QStringLiteral("/tmp/a.png"));
        type(*state, QStringLiteral("  @田中太郎 さん @田中 さん\n"));
        QSignalSpy sending(state.get(), &MessageComposerState::sendingChanged);
        tamiro::testing::await(state->sendMessage());
        QCOMPARE(m_rec.sent.size(), 1);
        // Not trimmed here; the send action trims.
        QCOMPARE(m_rec.sent.at(0).first, QStringLiteral("  @u7 さん @u3 さん\n"));
        QCOMPARE(m_rec.sent.at(0).second, QStringList{QStringLiteral("/tmp/a.png")});
        QCOMPARE(state->text(), QString());
        QVERIFY(state->controller()->attachments().isEmpty());
        // One change when the send begins and one when it ends.
        QCOMPARE(sending.count(), 2);
        QVERIFY(!state->isSending());
        // Typing had scheduled a draft save. Waiting past the 20 ms delay shows that it does not
        // bring the sent text back as a draft.
        QTest::qWait(60);
        QCOMPARE(stored(3), QStringLiteral("<none>"));
    }

    void filesOnly()
    {
        auto state = composer();
        state->filesDropped({QUrl::fromLocalFile("/tmp/x.pdf"), QUrl("https://e.test/y"),
                             QUrl::fromLocalFile("/tmp/z.txt")});
        // The https URL is left out, since only local files can become attachments.
        QCOMPARE(state->controller()->attachments(),
                 (QStringList{QStringLiteral("/tmp/x.pdf"), QStringLiteral("/tmp/z.txt")}));
        state->controller()->removeAttachment(QStringLiteral("/tmp/x.pdf"));
        QCOMPARE(state->controller()->attachments(), QStringList{QStringLiteral("/tmp/z.txt")});
        tamiro::testing::await(state->sendMessage());
        QCOMPARE(m_rec.sent.size(), 1);
        // An attachment is enough to send with an empty body; without one, blank text is held
        // back.
        QCOMPARE(m_rec.sent.at(0).first, QString());
    }

    void whitespaceIsNotSent()
    {
        auto state = composer();
        type(*state, QStringLiteral(" \n\t "));
        tamiro::testing::await(state->sendMessage());
        QVERIFY(m_rec.sent.isEmpty());
        QCOMPARE(state->text(), QStringLiteral(" \n\t "));
    }

    void failedSendKeepsTheText()
    {
        auto state = composer();
        type(*state, QStringLiteral("hello"));
        m_rec.failSend = true;
        // The failure passes through sendMessage() to the caller, unlike a failed /dnd, which ends
        // as a toast.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, tamiro::testing::await(state->sendMessage()));
        // The busy flag must drop after a failure too, or each later send would be ignored.
        QVERIFY(!state->isSending());
        QCOMPARE(state->text(), QStringLiteral("hello"));
    }

    void slashCommands_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // "<nothing>": nothing is sent
        QTest::newRow("shrug alone") << "/shrug"
                                     << "¯\\_(ツ)_/¯";
        // The escapes differ between the two rows: after text two backslashes are expected before
        // the underscore, for /shrug alone just one.
        QTest::newRow("shrug with text") << "/shrug まあ"
                                         << "まあ ¯\\\\_(ツ)_/¯";
        // The space before the closing underscore is part of the expected text.
        QTest::newRow("me with text") << "/me 手を振る"
                                      << "_山田 手を振る _";
        QTest::newRow("me alone") << "/me"
                                  << "/me";
        // An unknown command goes out as an ordinary message, but trimmed, while plain text is
        // sent with its outer spaces.
        QTest::newRow("unknown, trimmed") << "  /foo bar  "
                                          << "/foo bar";
        QTest::newRow("command word any case") << "/SHRUG"
                                               << "¯\\_(ツ)_/¯";
        QTest::newRow("shortcuts") << "/shortcuts"
                                   << "<nothing>";
        // The order matters: the mention is still a name when /me builds its text, and becomes
        // "@u2" afterwards.
        QTest::newRow("mentions converted after the command") << "/me @Bob"
                                                              << "_山田 @u2 _";
    }
    void slashCommands()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        auto state = composer();
        QSignalSpy shortcuts(state.get(), &MessageComposerState::shortcutsRequested);
        type(*state, typed);
        tamiro::testing::await(state->sendMessage());
        if (sent == u"<nothing>") {
            QVERIFY(m_rec.sent.isEmpty());
            QCOMPARE(shortcuts.count(), 1);
        } else {
            QCOMPARE(m_rec.sent.size(), 1);
            QCOMPARE(m_rec.sent.at(0).first, sent);
        }
        // The field is cleared even when the command sent no message.
        QCOMPARE(state->text(), QString());
    }

    void meWithoutUserSendsAsTyped()
    {
        // Without a user there is no name for /me to put in front, so the text is sent unchanged.
        m_rec.me.reset();
        auto state = composer();
        type(*state, QStringLiteral("/me waves"));
        tamiro::testing::await(state->sendMessage());
        QCOMPARE(m_rec.sent.at(0).first, QStringLiteral("/me waves"));
    }

    void dnd_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("minutes"); // -1: not called
        QTest::addColumn<QString>("toast");
        // Without an argument the usage is shown and the mode is left alone.
        QTest::newRow("usage") << "/dnd" << -1
                               << "使い方: /dnd 60  ( = 60 分 ) 、 /dnd off で 解除";
        QTest::newRow("30 minutes") << "/dnd 30" << 30 << "30 分 おやすみモード ON";
        QTest::newRow("off") << "/dnd off" << 0 << "おやすみモード OFF";
        QTest::newRow("zero") << "/dnd 0" << 0 << "おやすみモード OFF";
        // Text that is no number counts as 0, which turns the mode off and raises no error.
        QTest::newRow("not a number") << "/dnd soon" << 0 << "おやすみモード OFF";
        QTest::newRow("OFF in capitals is no number either")
            << "/dnd OFF" << 0 << "おやすみモード OFF";
    }
    void dnd()
    {
        QFETCH(QString, typed);
        QFETCH(int, minutes);
        QFETCH(QString, toast);
        auto state = composer();
        QTRY_VERIFY(state->isDraftLoaded());
        // A file is attached to show that the command drops it along with the text, though no
        // message is sent.
        state->controller()->addAttachment(QStringLiteral("/tmp/f"));
        QSignalSpy toasts(state.get(), &MessageComposerState::toastRequested);
        type(*state, typed);
        tamiro::testing::await(state->sendMessage());
        QVERIFY(m_rec.sent.isEmpty());
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), toast);
        if (minutes < 0) {
            QVERIFY(m_rec.dndMinutes.isEmpty());
            QVERIFY(m_rec.loggedIn.isEmpty());
        } else {
            QCOMPARE(m_rec.dndMinutes, QList<int>{minutes});
            // After the switch the user is fetched again and handed to setLoggedIn once.
            QCOMPARE(m_rec.loggedIn.size(), 1);
        }
        // The field, the files and the draft are cleared in every case.
        QCOMPARE(state->text(), QString());
        QVERIFY(state->controller()->attachments().isEmpty());
        QTest::qWait(60);
        QCOMPARE(stored(3), QStringLiteral("<none>"));
    }

    void dndFailure()
    {
        m_rec.failFetchMe = true;
        auto state = composer();
        QSignalSpy toasts(state.get(), &MessageComposerState::toastRequested);
        type(*state, QStringLiteral("/dnd 15"));
        // Returns normally although fetchMe throws: the composer catches the failure and puts its
        // text into the toast.
        tamiro::testing::await(state->sendMessage());
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("DND 切替失敗: me failed"));
        QVERIFY(m_rec.loggedIn.isEmpty());
    }

    void typingThrottle()
    {
        auto state = composer(11);
        type(*state, QStringLiteral("a"));
        // The first change reports at once; the quiet period starts from there.
        QCOMPARE(m_rec.typing, QList<QString>{QStringLiteral("11:山田")});
        m_rec.clock += 2999; // 2 whole seconds: still quiet
        type(*state, QStringLiteral("ab"));
        QCOMPARE(m_rec.typing.size(), 1);
        m_rec.clock += 1; // 3 seconds
        type(*state, QStringLiteral("abc"));
        QCOMPARE(m_rec.typing.size(), 2);
        // Blank text sends nothing; activity is recorded on every change.
        m_rec.clock += 10000;
        // Ten more seconds have passed, so it is the blank text, not the throttle, that stops this
        // report.
        type(*state, QStringLiteral("   "));
        QCOMPARE(m_rec.typing.size(), 2);
        // One for each of the four type() calls, including the throttled and the blank one.
        QCOMPARE(m_rec.activity, 4);
    }

    void draftLoadsAndSaves()
    {
        // Written before the composer exists, because start() is what loads the draft.
        m_store->setString(QStringLiteral("tamiro-draft-room-3"), QStringLiteral("前回の下書き"));
        auto state = composer();
        QTRY_VERIFY(state->isDraftLoaded());
        QCOMPARE(state->text(), QStringLiteral("前回の下書き"));
        QCOMPARE(state->cursorPosition(), 6);
        type(*state, QStringLiteral("前回の下書き+"));
        QTRY_COMPARE(stored(3), QStringLiteral("前回の下書き+"));
    }

    void closingFlushesTheDraft()
    {
        // With a delay of one hour the timer cannot fire during the test, so a stored draft must
        // come from closing the composer.
        auto drafts = std::make_shared<DraftStorage>(m_store, 1h);
        {
            // Lives in its own block so that its destructor, which writes the pending draft, runs
            // before the last check.
            MessageComposerState state(5, drafts, hooks());
            state.start();
            QTRY_VERIFY(state.isDraftLoaded());
            type(state, QStringLiteral("書きかけ"));
            QCOMPARE(stored(5), QStringLiteral("<none>"));
        }
        QCOMPARE(stored(5), QStringLiteral("書きかけ"));
    }

    void sendBusyIgnoresSecondSend()
    {
        auto state = composer();
        // A send that waits until released.
        Gate gate;
        MessageComposerState::Hooks h = hooks();
        // The hook refers to this counter and to gate by reference; both are declared before slow
        // and so outlive it.
        int calls = 0;
        h.send = [&calls, &gate](QString, QStringList) -> QCoro::Task<> {
            ++calls;
            co_await qCoro(&gate, &Gate::opened);
        };
        MessageComposerState slow(3, m_drafts, h);
        type(slow, QStringLiteral("one"));
        slow.send();
        // Already true when send() returns, because the coroutine runs straight through to its
        // first wait, in the hook.
        QVERIFY(slow.isSending());
        slow.send();
        // The second send() was dropped, not queued: the hook has run once, and opening the gate
        // ends that single send.
        QCOMPARE(calls, 1);
        emit gate.opened();
        QTRY_VERIFY(!slow.isSending());
        QCOMPARE(slow.text(), QString());
    }
};

TAMIRO_TEST_MAIN_CORE(TestComposer)
#include "test_composer.moc"
