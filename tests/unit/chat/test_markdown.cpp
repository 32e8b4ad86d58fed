// Message bodies as rich text: Markdown through cmark-gfm with our styles, mentions, HTML
// escaping and the per-message cache.

#include "test_main.h"

#include "models/chat_message.h"
#include "screens/chat/markdown_renderer.h"
#include "screens/chat/message_body_renderer.h"

#include <QJsonObject>
#include <QTextDocument>

using namespace tamiro;

namespace {
// plainTextOnlyWithoutMarkup compares this result with the richText of MarkdownRenderer::render(),
// which holds the two entry points to the same output.
QString render(const QString &markdown)
{
    return MarkdownRenderer::toRichText(markdown);
}

// What a reader sees: the rich text as Qt lays it out, reduced to plain text.
QString shownText(const QString &html)
{
    // Laying out the HTML folds runs of spaces and turns block ends and <br/> into line breaks, so
    // this tests the outcome for the reader and not the tags.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Room and author are fixed and both times get the same value; the cache tests vary only the id,
// the body and the member names.
ChatMessage message(qint64 id, const QString &body, const QString &updatedAt)
{
    return ChatMessage::fromJson(QJsonObject{{"id", id},
                                             {"chat_room_id", 3},
                                             {"user_id", 7},
                                             {"body", body},
                                             {"created_at", updatedAt},
                                             {"updated_at", updatedAt}});
}
} // namespace

class TestMarkdown : public QObject {
    Q_OBJECT
private slots:
    // Each row lists fragments that must appear and fragments that must not, so a row depends only
    // on the styling it names and not on the whole output.
    void renders_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("contains");
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("bold in our colour")
            << QStringLiteral("今日の **定例** は")
            << QStringList{"<b style=\"color:#815F26;\">定例</b>", "今日の "} << QStringList{};
        QTest::newRow("italic and strikethrough")
            << QStringLiteral("*a* ~~b~~") << QStringList{"<i>a</i>", "<s>b</s>"} << QStringList{};
        QTest::newRow("inline code")
            << QStringLiteral("`main` ブランチ")
            << QStringList{"font-family:monospace;font-size:13px;background-color:#E3E8EA;",
                           ">main</span>"}
            << QStringList{"`"};
        // The language word after the fence must vanish with the fence, the inner line break
        // stays, and the last one is dropped before </pre>.
        QTest::newRow("code block keeps its lines and escapes")
            << QStringLiteral("```cpp\nif (a < b)\n  return;\n```")
            << QStringList{"bgcolor=\"#E3E8EA\"", "<pre", "if (a &lt; b)\n  return;</pre>"}
            << QStringList{"```", "cpp"};
        // The absent "&gt;" shows that the quote marker was consumed and not printed as text.
        QTest::newRow("block quote with its bar")
            << QStringLiteral("> 引用です\n\n本文")
            << QStringList{"bgcolor=\"#D4AC5A\"", "padding-left:8px;", "引用です", "本文"}
            << QStringList{"&gt;"};
        // The & between the query parameters has to be escaped inside the attribute, so c=2
        // follows "&amp;".
        QTest::newRow("link")
            << QStringLiteral("[docs](https://example.test/a?b=1&c=2)")
            << QStringList{"<a href=\"https://example.test/a?b=1&amp;c=2\" "
                           "style=\"color:#2563EB;text-decoration:underline;\">docs</a>"}
            << QStringList{};
        QTest::newRow("autolink") << QStringLiteral(
                                         "see https://example.test/x and www.example.test")
                                  << QStringList{"<a href=\"https://example.test/x\"",
                                                 "<a href=\"http://www.example.test\""}
                                  << QStringList{};
        // The label survives as plain text, and the address must not turn up anywhere in the
        // output.
        QTest::newRow("javascript link is no link")
            << QStringLiteral("[click](javascript:alert(1))") << QStringList{"click"}
            << QStringList{"<a ", "javascript"};
        // The alternative text becomes the label of the link. Without an <img tag the text
        // document has nothing to fetch.
        QTest::newRow("image becomes a link and is never loaded")
            << QStringLiteral("![図](https://example.test/p.png)")
            << QStringList{"<a href=\"https://example.test/p.png\"", ">図</a>"}
            << QStringList{"<img"};
        // Items of a list without blank lines between them carry no paragraph of their own, hence
        // no "<p".
        QTest::newRow("bullet list")
            << QStringLiteral("- one\n- two") << QStringList{"<ul", "<li", "one</li>", "two</li>"}
            << QStringList{"<p"};
        QTest::newRow("ordered list keeps its start")
            << QStringLiteral("3. c\n4. d") << QStringList{"<ol start=\"3\""} << QStringList{};
        // Both boxes are replaced by characters, so the brackets as typed must be gone.
        QTest::newRow("task list") << QStringLiteral("- [x] done\n- [ ] todo")
                                   << QStringList{"☑ done", "☐ todo"} << QStringList{"[x]", "[ ]"};
        // Standard Markdown treats a single line break as a space when shown; here it must become
        // <br/>, because chat messages are read line by line as typed.
        QTest::newRow("line breaks kept") << QStringLiteral("一行目\n二行目")
                                          << QStringList{"一行目<br/>二行目"} << QStringList{};
        // Both top margins, 0px and 4px, have to occur in the one output, so the two paragraphs
        // are not styled alike.
        QTest::newRow("paragraphs") << QStringLiteral("a\n\nb")
                                    << QStringList{"margin-top:0px;", "margin-top:4px;",
                                                   "line-height:140%;", "font-size:14px;"}
                                    << QStringList{};
        // The colons in the second row set the alignment: ":--" gives left for column a, "--:"
        // gives right for the cell with 2.
        QTest::newRow("table") << QStringLiteral("| a | b |\n|:--|--:|\n| 1 | 2 |")
                               << QStringList{"<table", "<th align=\"left\">a</th>",
                                              "<td align=\"right\">2</td>"}
                               << QStringList{"|"};
        // The text ends in </p>, so a heading is a bold paragraph and not an <h1>.
        QTest::newRow("heading") << QStringLiteral("# 見出し")
                                 << QStringList{"font-weight:700;\">見出し</p>"}
                                 << QStringList{"#"};
        // The first line holds inline HTML and the last an HTML block. Markdown parses the two
        // differently, so each needs its own escaping check, quotes in attributes included.
        QTest::newRow("raw HTML is shown, not interpreted")
            << QStringLiteral("<b>x</b> <script>alert(1)</script>\n\n<div onclick=\"y\">z</div>")
            << QStringList{"&lt;b&gt;x&lt;/b&gt;", "&lt;script&gt;",
                           "&lt;div onclick=&quot;y&quot;&gt;z&lt;/div&gt;"}
            << QStringList{"<script", "<div", "<b>x"};
        // Markdown first decodes "&lt;" to "<", and the output escapes it once. Escaping the
        // source unparsed would give "&amp;lt;" instead.
        QTest::newRow("entities stay text")
            << QStringLiteral("a &lt; b & \"c\"") << QStringList{"a &lt; b &amp; &quot;c&quot;"}
            << QStringList{};
        // The emoji takes two UTF-16 units, which must stay together on the way through the
        // parser.
        QTest::newRow("Japanese and emoji")
            << QStringLiteral("資料の確認をお願いします 🙏")
            << QStringList{"資料の確認をお願いします 🙏"} << QStringList{};
    }
    void renders()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, contains);
        QFETCH(QStringList, absent);
        const QString html = render(markdown);
        // The failure message carries the whole HTML, since a missing fragment alone would not
        // show what was produced.
        for (const QString &part : contains)
            QVERIFY2(html.contains(part), qPrintable(html + "\n  lacks: " + part));
        for (const QString &part : absent)
            QVERIFY2(!html.contains(part), qPrintable(html + "\n  has: " + part));
    }

    void readerSeesTheText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("plain");
        QTest::newRow("breaks") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
        QTest::newRow("html as typed") << QStringLiteral("<i>x</i>") << QStringLiteral("<i>x</i>");
        QTest::newRow("code block")
            << QStringLiteral("```\n  x  y\n```") << QStringLiteral("  x  y");
    }
    void readerSeesTheText()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, plain);
        // Both sides are trimmed, so outer spaces are not compared: the code block row checks "x
        // y", where the two inner spaces must survive.
        QCOMPARE(shownText(render(markdown)).trimmed(), plain.trimmed());
    }

    // A body without markup also comes as plain text, which views draw without rich text;
    // it must read exactly as the rich text does, or the two drawings would differ.
    void plainTextOnlyWithoutMarkup_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("plain"); // "" when the body needs rich text
        QTest::newRow("sentence") << QStringLiteral("了解です。確認しておきます。")
                                  << QStringLiteral("了解です。確認しておきます。");
        QTest::newRow("emoji") << QStringLiteral("ありがとうございます、助かります 🙏")
                               << QStringLiteral("ありがとうございます、助かります 🙏");
        QTest::newRow("line breaks")
            << QStringLiteral("一行目\n二行目\n三行目") << QStringLiteral("一行目\n二行目\n三行目");
        // Two spaces before the line break are Markdown's hard break. They must vanish, leaving
        // the same single line break as an ordinary one.
        QTest::newRow("hard break") << QStringLiteral("a  \nb") << QStringLiteral("a\nb");
        // Nothing here counts as markup: the > is not at the start of a line and the < opens no
        // tag. The entity is decoded, so the plain text has a bare &.
        QTest::newRow("entities and brackets") << QStringLiteral("5 > 3 &amp; 2 < 4 \"q\" 'a'")
                                               << QStringLiteral("5 > 3 & 2 < 4 \"q\" 'a'");
        QTest::newRow("escaped stars")
            << QStringLiteral("\\*not bold\\*") << QStringLiteral("*not bold*");
        // Markdown strips spaces around a paragraph, so plain text that kept them would differ
        // from the rich text.
        QTest::newRow("outer spaces trimmed") << QStringLiteral("  x  ") << QStringLiteral("x");
        QTest::newRow("bold") << QStringLiteral("午後は **14:00** から") << QString();
        QTest::newRow("italic") << QStringLiteral("*とても*") << QString();
        QTest::newRow("strikethrough") << QStringLiteral("~~金曜~~ 木曜") << QString();
        QTest::newRow("code span") << QStringLiteral("`npm run build` です") << QString();
        // Plain text cannot carry a link, so a bare address already calls for rich text.
        QTest::newRow("autolink") << QStringLiteral("https://example.com/a") << QString();
        QTest::newRow("two paragraphs") << QStringLiteral("a\n\nb") << QString();
        QTest::newRow("list") << QStringLiteral("- a\n- b") << QString();
        QTest::newRow("quote") << QStringLiteral("> a") << QString();
        QTest::newRow("heading") << QStringLiteral("# a") << QString();
        QTest::newRow("table") << QStringLiteral("| a |\n|---|\n| 1 |") << QString();
        QTest::newRow("code block") << QStringLiteral("```\nx\n```") << QString();
        QTest::newRow("raw html") << QStringLiteral("a <i>x</i>") << QString();
        // HTML shows "a  b" with one space while plain text would show two. As the drawings would
        // differ, no plain form is offered, and the next two rows follow the same rule.
        QTest::newRow("run of spaces folds in rich text") << QStringLiteral("a  b") << QString();
        QTest::newRow("ideographic space becomes a space in rich text")
            << QStringLiteral("a\u3000b") << QString();
        QTest::newRow("tab") << QStringLiteral("a\tb") << QString();
    }
    void plainTextOnlyWithoutMarkup()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, plain);
        const MarkdownRenderer::Rendered rendered = MarkdownRenderer::render(markdown);
        QCOMPARE(rendered.plainText, plain);
        QCOMPARE(rendered.richText, render(markdown));
        // An empty plain text means that the body needs rich text, so there is nothing to compare.
        // Otherwise the match is exact, without trimming.
        if (!plain.isEmpty())
            QCOMPARE(shownText(rendered.richText), plain);
    }

    void mentionsAreNeverPlain()
    {
        // The same body is rendered with and without the token "@u3", so the mention alone decides
        // whether a plain form exists. It needs bold, which plain text cannot show, and the name
        // then appears in the rich text.
        MentionNames names;
        names.insert(3, QStringLiteral("高橋 結衣"));
        const auto plain =
            MessageBodyRenderer::renderBodyBoth(QStringLiteral("確認します"), names, 7);
        QCOMPARE(plain.plainText, QStringLiteral("確認します"));
        const auto mention =
            MessageBodyRenderer::renderBodyBoth(QStringLiteral("@u3 確認します"), names, 7);
        QCOMPARE(mention.plainText, QString());
        QVERIFY(mention.richText.contains(QStringLiteral("高橋 結衣")));
    }

    void quoteStyle()
    {
        // Quotes have a style of their own: bold is #111827 and links are #815F26, where a normal
        // body uses #815F26 and #2563EB. The call takes no member names, so it cannot expand
        // "@u3".
        const MarkdownRenderer::Rendered rendered =
            MessageBodyRenderer::renderQuotedBody(QStringLiteral("**b** [l](https://e.test) @u3"));
        QCOMPARE(rendered.plainText, QString());
        const QString html = rendered.richText;
        QVERIFY2(html.contains("font-size:12px;") && html.contains("line-height:130%;"),
                 qPrintable(html));
        QVERIFY(html.contains("<b style=\"color:#111827;\">b</b>"));
        QVERIFY(html.contains("color:#815F26;text-decoration:underline;"));
        // Quoted bodies are shown as stored.
        QVERIFY(html.contains("@u3"));
        // One without markup also comes as plain text, mention tokens included.
        QCOMPARE(MessageBodyRenderer::renderQuotedBody(QStringLiteral("確認 @u3")).plainText,
                 QStringLiteral("確認 @u3"));
    }

    void mentionsInBody()
    {
        // The ids cover each outcome: 12 and 7 have names, 5 is the own id without an entry, and
        // 99 is unknown to the caller.
        const MentionNames names{{12, QStringLiteral("佐藤 花子")}, {7, QStringLiteral("田中")}};
        const QString html = MessageBodyRenderer::renderBody(
            QStringLiteral("@u12 さん、 @channel 確認@u7 と @u99 と @u5 、@channel"), names, 5);
        // Mentions are marked with a span, while Markdown bold is a <b> tag, so these checks
        // cannot be met by ordinary bold text.
        const QString bold = QStringLiteral("<span style=\"font-weight:700;color:#815F26;\">");
        QVERIFY2(html.contains(bold + "@佐藤 花子</span>"), qPrintable(html));
        QCOMPARE(html.count(bold + "@channel</span>"), 1); // not after "、"
        QVERIFY(html.contains(bold + "@田中</span>"));
        // The own id without a member entry is "自分", and bold as the own name.
        QVERIFY(html.contains(bold + "@自分</span>"));
        // An unknown id must stay as typed and also stay unmarked, so both halves are needed.
        QVERIFY(html.contains("@u99") && !html.contains(bold + "@u99"));
    }

    void mentionInCodeIsNotBold()
    {
        // The closing span directly after "@channel" belongs to the code style; no bold weight may
        // appear anywhere in the output.
        const QString html = MessageBodyRenderer::renderBody(QStringLiteral("`@channel`"), {}, {});
        QVERIFY2(html.contains(">@channel</span>") && !html.contains("font-weight:700"),
                 qPrintable(html));
    }

    void mentionWithHtmlInName()
    {
        // The name is put into the HTML from member data and not from the Markdown source, so it
        // needs escaping too: "<img" must arrive as "&lt;img".
        const MentionNames names{{1, QStringLiteral("<img src=x>")}};
        const QString html = MessageBodyRenderer::renderBody(QStringLiteral("@u1"), names, {});
        QVERIFY2(html.contains("@&lt;img src=x&gt;") && !html.contains("<img"), qPrintable(html));
    }

    // The rows stress different limits: nesting depth, sheer length, delimiters that never close,
    // and characters that are not valid text.
    void hostileInputDoesNotCrash_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("deep quotes") << QString(5000, u'>') + QStringLiteral(" x");
        // Each item is indented two spaces more than the one before, just enough to nest inside
        // it, so the list ends up 300 levels deep.
        QTest::newRow("deep lists") << [] {
            QString s;
            for (int i = 0; i < 300; ++i)
                s += QString(i * 2, u' ') + QStringLiteral("- x\n");
            return s;
        }();
        // The phrase is 12 characters long, so the body has 240,000 characters and 20,000 bold
        // runs.
        QTest::newRow("huge body") << QStringLiteral("**長文** テキスト ").repeated(20000);
        QTest::newRow("brackets") << QString(10000, u'[');
        // Half of a surrogate pair has no valid UTF-8 form, so it tests the conversion on the way
        // to the parser and back.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("a");
        QTest::newRow("nul") << QString(QChar(0)) + QStringLiteral("a");
    }
    void hostileInputDoesNotCrash()
    {
        QFETCH(QString, markdown);
        const QString html = render(markdown);
        QVERIFY(!html.isEmpty());
        // The HTML is also loaded into a document, because deeply nested output could exhaust the
        // layout even when rendering itself succeeds. Text must still come out at the end.
        QTextDocument document;
        document.setHtml(html);
        QVERIFY(!document.toPlainText().isEmpty());
    }

    void deepQuotesStayFlat()
    {
        const QString html = render(QString(200, u'>') + QStringLiteral(" x"));
        // 200 quote levels may give at most 12 tables, so nesting in the output is capped, while
        // the text inside the deepest quote is still shown.
        QVERIFY(html.count(QStringLiteral("<table")) <= 12);
        QVERIFY(html.contains(QStringLiteral("x</p>")));
    }

    void openableUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://example.test/a" << true;
        // The scheme is compared without regard to case, so "HTTP" passes.
        QTest::newRow("http") << "HTTP://example.test" << true;
        QTest::newRow("mailto") << "mailto:a@example.test" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "/rooms/3" << false;
        QTest::newRow("empty") << "" << false;
        // An allowed scheme is not enough: "http:foo" names no host and is refused, just as
        // "/rooms/3" is for having no scheme.
        QTest::newRow("http without host") << "http:foo" << false;
    }
    void openableUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(MarkdownRenderer::isOpenableUrl(url), openable);
    }

    void cacheKeys()
    {
        // Room for 10 entries means that nothing is evicted here, so cachedCount() shows exactly
        // how many different keys were made.
        MessageBodyRenderer renderer(10);
        const MentionNames names{{12, QStringLiteral("佐藤")}};
        const ChatMessage first = message(1, QStringLiteral("@u12 **a**"), "2026-12-14T00:30:00Z");
        const QString html = renderer.render(first, names, 7);
        QCOMPARE(renderer.cachedCount(), 1);
        QCOMPARE(renderer.render(first, names, 7), html);
        // The same message, names and own id must find the first entry again; a second entry would
        // make the count 2.
        QCOMPARE(renderer.cachedCount(), 1);

        // A live edit changes the body but not the updated time.
        const ChatMessage edited = first.copyWith({.body = QStringLiteral("@u12 **b**")});
        const QString editedHtml = renderer.render(edited, names, 7);
        QVERIFY(editedHtml.contains(">b</b>"));
        QCOMPARE(renderer.cachedCount(), 2);

        // A renamed member shows the new name.
        const QString renamed =
            renderer.render(first, MentionNames{{12, QStringLiteral("鈴木")}}, 7);
        QVERIFY(renamed.contains("@鈴木"));

        // An empty body yields an empty string and not an empty styled paragraph.
        QCOMPARE(renderer.render(message(2, QString(), "2026-12-14T00:30:00Z"), names, 7),
                 QString());
    }

    void cacheIsBounded()
    {
        MessageBodyRenderer renderer(3);
        // The bodies are equal and only the ids differ, yet each message takes its own entry. Ten
        // renders against a limit of 3 must therefore evict, and the count stays at 3.
        for (int i = 0; i < 10; ++i)
            renderer.render(message(i, QStringLiteral("m"), "2026-12-14T00:30:00Z"), {}, {});
        QCOMPARE(renderer.cachedCount(), 3);
    }
};

// QTextDocument needs the fonts of a GUI application, so this test uses the GUI main, unlike the
// two others, which use the core one.
TAMIRO_TEST_MAIN_GUI(TestMarkdown)
#include "test_markdown.moc"
