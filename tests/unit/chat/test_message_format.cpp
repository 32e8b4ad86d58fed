// The conversation's text helpers: mention expansion and highlight and the small status texts.

#include "test_main.h"

#include "models/link_preview.h"
#include "screens/chat/message_format.h"

#include <QJsonObject>

using namespace tamiro;
using namespace tamiro::chat_detail;

// Test data columns find their types through Qt's metatype system, so both types are declared
// before addColumn and QFETCH use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tamiro::MentionNames)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// Shows the mention markers as [[ and ]] so expectations stay readable.
QString visible(QString marked)
{
    // replace() edits the string in place, so the argument is taken by value and the caller's text
    // stays as it was.
    return marked.replace(mentionOpen, QStringLiteral("[["))
        .replace(mentionClose, QStringLiteral("]]"));
}
} // namespace

// Two steps are tested apart: expandMentions() turns "@u" tokens into names, and highlightSyntax()
// puts markers around names in the finished text. The word "自分" links them, as the first step
// writes it for the own id and the second receives it as the own name.
class TestMessageFormat : public QObject {
    Q_OBJECT
private slots:
    void expandMentions_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<MentionNames>("names");
        QTest::addColumn<std::optional<qint64>>("ownId");
        QTest::addColumn<QString>("expected");

        const MentionNames only3{{3, QStringLiteral("佐藤 花子")}};
        // Id 3 has a name, 9 is the own id without one and becomes "自分", and 5 is neither, so its
        // token stays.
        QTest::newRow("member, own fallback, unknown")
            << QStringLiteral("@u3 @u9 @u5") << only3 << std::optional<qint64>(9)
            << QStringLiteral("@佐藤 花子 @自分 @u5");
        QTest::newRow("own id with a member name uses the name")
            << QStringLiteral("hi @u3") << only3 << std::optional<qint64>(3)
            << QStringLiteral("hi @佐藤 花子");
        QTest::newRow("no own id keeps the token")
            << QStringLiteral("@u9") << only3 << std::optional<qint64>() << QStringLiteral("@u9");
        // "@u31" is read as id 31, which is unknown, and not as id 3 followed by a 1. In "@u3x"
        // the digits end at x, so id 3 is found.
        QTest::newRow("digits run as far as they go")
            << QStringLiteral("@u31 and @u3x") << only3 << std::optional<qint64>()
            << QStringLiteral("@u31 and @佐藤 花子x");
        QTest::newRow("inside a word and with Japanese around")
            << QStringLiteral("確認@u3さん") << only3 << std::optional<qint64>()
            << QStringLiteral("確認@佐藤 花子さん");
        // The digits are read as a number, so "003" is id 3.
        QTest::newRow("leading zeros read as the id")
            << QStringLiteral("@u003") << only3 << std::optional<qint64>()
            << QStringLiteral("@佐藤 花子");
        // The run is longer than the 19 digits of the largest qint64, so it gives no id and must
        // not wrap round to some other member.
        QTest::newRow("too many digits stays as typed")
            << QStringLiteral("@u99999999999999999999999") << only3 << std::optional<qint64>()
            << QStringLiteral("@u99999999999999999999999");
        QTest::newRow("@u without digits and @channel untouched")
            << QStringLiteral("@u @user @channel") << only3 << std::optional<qint64>(3)
            << QStringLiteral("@u @user @channel");
        // Unicode counts "３" as a digit too, so a general digit test would wrongly accept it; only
        // ASCII digits form a token.
        QTest::newRow("full-width digits are no token")
            << QStringLiteral("@u３") << only3 << std::optional<qint64>() << QStringLiteral("@u３");
        QTest::newRow("empty") << QString() << only3 << std::optional<qint64>(1) << QString();
    }
    void expandMentions()
    {
        QFETCH(QString, body);
        QFETCH(MentionNames, names);
        QFETCH(std::optional<qint64>, ownId);
        QFETCH(QString, expected);
        // The qualified name is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(tamiro::expandMentions(body, names, ownId), expected);
    }

    void highlightSyntax_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");

        const QStringList none;
        QTest::newRow("channel at start")
            << QStringLiteral("@channel hi") << none << QStringLiteral("[[@channel]] hi");
        QTest::newRow("channel after space")
            << QStringLiteral("all: @channel") << none << QStringLiteral("all: [[@channel]]");
        QTest::newRow("channel at the start of a later line")
            << QStringLiteral("a\n@channel") << none << QStringLiteral("a\n[[@channel]]");
        // "@channel" needs a boundary on both sides: the start of the text or white space before
        // it, and no word character such as "s" after it. Japanese right after it is allowed, as a
        // later row shows.
        QTest::newRow("channel after a letter is not")
            << QStringLiteral("a@channel") << none << QStringLiteral("a@channel");
        QTest::newRow("channel followed by a word char is not")
            << QStringLiteral("@channels") << none << QStringLiteral("@channels");
        QTest::newRow("channel followed by punctuation")
            << QStringLiteral("@channel, ok") << none << QStringLiteral("[[@channel]], ok");
        QTest::newRow("channel followed by Japanese")
            << QStringLiteral("@channelお願いします") << none
            << QStringLiteral("[[@channel]]お願いします");
        // Unlike "@channel", a member name is marked even in the middle of a run of text, since
        // Japanese puts no spaces around names.
        QTest::newRow("member name anywhere")
            << QStringLiteral("確認@田中 太郎さん") << QStringList{QStringLiteral("田中 太郎")}
            << QStringLiteral("確認[[@田中 太郎]]さん");
        QTest::newRow("own name") << QStringLiteral("@自分 です") << none
                                  << QStringLiteral("[[@自分]] です");
        // The shorter name comes first in the list, so taking names in list order would give
        // "[[@田中]]太郎" for the second mention.
        QTest::newRow("longer name wins over its prefix")
            << QStringLiteral("@田中 @田中太郎")
            << QStringList{QStringLiteral("田中"), QStringLiteral("田中太郎")}
            << QStringLiteral("[[@田中]] [[@田中太郎]]");
        // The text matches both as the keyword and as a member name, and marking it for each would
        // nest the markers.
        QTest::newRow("a member called channel is not marked twice")
            << QStringLiteral("@channel") << QStringList{QStringLiteral("channel")}
            << QStringLiteral("[[@channel]]");
        // An empty name would match every bare "@", so it must not take part in the search.
        QTest::newRow("empty names are skipped")
            << QStringLiteral("@ a") << QStringList{QString()} << QStringLiteral("@ a");
        // Marker characters typed in a message would otherwise look like a highlight, so only
        // markers set by the function may remain in its result.
        QTest::newRow("markers in the message are dropped")
            << QStringLiteral("x") + mentionOpen + QStringLiteral("y") + mentionClose << none
            << QStringLiteral("xy");
    }
    void highlightSyntax()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QCOMPARE(visible(chat_detail::highlightSyntax(text, QStringLiteral("自分"), names)),
                 expected);
    }

    void readCounts()
    {
        // Receipts {user 1: 50, user 2: 40, me (7): 60}.
        const QHash<qint64, qint64> receipts{{1, 50}, {2, 40}, {7, 60}};
        // Reader 1 at 50 has reached message 45, reader 2 at 40 has not, and the own receipt is
        // left out, which gives 1.
        QCOMPARE(readCount(receipts, 7, 45), 1);
        // A receipt equal to the message id counts as read, so reader 2 joins in.
        QCOMPARE(readCount(receipts, 7, 40), 2);
        // Only the own receipt, 60, reaches message 51, and it does not count.
        QCOMPARE(readCount(receipts, 7, 51), 0);
        // With no readers the text is empty and not "既読 0".
        QCOMPARE(readCountText(0), QString());
        QCOMPARE(readCountText(2), QStringLiteral("既読 2"));
    }

    void typing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nobody") << QStringList() << "";
        QTest::newRow("one") << QStringList{"佐藤"} << "佐藤 が入力中...";
        QTest::newRow("two") << QStringList{"佐藤", "Ken"} << "佐藤 と Ken が入力中...";
        // From three names on, only the number is shown, which keeps the line short.
        QTest::newRow("three") << QStringList{"a", "b", "c"} << "3 人が入力中...";
    }
    void typing()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QCOMPARE(typingText(names), expected);
    }

    void smallTexts()
    {
        QCOMPARE(reactionChipText(QStringLiteral("👍"), 3), QStringLiteral("👍 3"));
        QCOMPARE(pollVoteText(0), QStringLiteral("0票"));
        // With author and body both missing the separator is still there, so the result is never
        // empty.
        QCOMPARE(quotePreviewText(std::nullopt, std::nullopt), QStringLiteral(": "));
        QCOMPARE(quotePreviewText(QStringLiteral("佐藤"), QStringLiteral("本文")),
                 QStringLiteral("佐藤: 本文"));
        const QStringList palette = reactionPalette();
        // QCOMPARE leaves the function on failure, so at(1) below is not reached with a shorter
        // list.
        QCOMPARE(palette.size(), 6);
        // The heart is followed by the variation selector U+FE0F, which asks for the emoji form.
        // Without it the string would be a different one and would not compare equal.
        QCOMPARE(palette.at(1), QStringLiteral("❤") + QChar(0xFE0F));
    }

    void previewLabel()
    {
        auto preview = [](QJsonObject json) { return LinkPreview::fromJson(json); };
        // The site name wins over the host of the address. Without one, the second check expects
        // the host, and the title is not used even though it is given.
        QCOMPARE(linkPreviewLabel(preview({{"url", "https://news.example.test/a"},
                                           {"site_name", "Example News"},
                                           {"title", "t"}})),
                 QStringLiteral("Example News"));
        QCOMPARE(
            linkPreviewLabel(preview({{"url", "https://news.example.test/a"}, {"title", "t"}})),
            QStringLiteral("news.example.test"));
    }
};

TAMIRO_TEST_MAIN_CORE(TestMessageFormat)
#include "test_message_format.moc"
