// The conversation's pieces loaded from the real QML offscreen: a bubble for each kind of
// content drawn from the fixture page, the action bar on hover and on tap, the composer's
// mention picker driven by keys (with an input-method composition), and the poll dialog.

#include "chat_page_fixture.h"
#include "qml_test_support.h"
#include "test_main.h"

#include "screens/chat/message_body_renderer.h"
#include "screens/chat/message_composer_state.h"
#include "screens/chat/poll_dialog_state.h"

#include <QInputMethodEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>

using namespace tamiro;
using namespace tamiro::test;

namespace {

// Given to the model as the user's own id, so messages by this author count as own: 10402 offers
// edit and delete in its action bar, while 10403, by somebody else, offers neither.
constexpr qint64 selfId = 7; // 田中 太郎 in the fixture

// Mouse events take window coordinates, so the middle is mapped to the scene and rounded to a
// whole pixel; an item 21 wide at x 0 gives 10.5, hence 11. The item must not be null and must
// already have its final position, which is why callers call settle() or wait first.
QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Lays out and draws a frame, so items created just now have their positions.
void settle(QQuickWindow &window)
{
    // Grabbing a visible window polishes its items and renders synchronously. The picture itself
    // is thrown away; only the layout it forces is wanted.
    window.grabWindow();
}

// The bar lives in a Loader, whose item is null while it is inactive. Null therefore means "no bar
// now", and the tests wait on this result both for the bar to come and for it to go. Call it again
// after a hover ends and restarts, as the Loader may have made a new bar.
QQuickItem *actionBar(QQuickItem *bubble)
{
    auto *loader = findItem(bubble, QStringLiteral("actionBarLoader"));
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

} // namespace

// The bubble tests share one model, filled once, and look messages up in it by id; each loads its
// own view. Composer and poll tests do without the model and build their own state, so the tests
// can run alone or in another order.
class ChatViewsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test. If it fails, the tests are not run, so they
    // can rely on the model being filled.
    void initTestCase();

    void bubbleShowsEachKind_data();
    void bubbleShowsEachKind();
    void reactionEmojiIsDrawnInColour();
    void plainBodyLooksLikeItsRichText_data();
    void plainBodyLooksLikeItsRichText();
    void editorLooksLikeTheText_data();
    void editorLooksLikeTheText();
    void restingPointerMakesTheBodySelectable();
    void pinnedBubbleKeepsItsColour();
    void ownFileOffersDeleteAfterConfirmation();

    void actionBarFollowsHover();
    void tapHoldsActionBarOpen();
    void paletteChoosesEmoji();
    void deleteAsksFirst();
    void editDialogGivesTrimmedText();

    void pickerFollowsKeys();
    void enterDuringCompositionNeitherSendsNorSelects();
    void shiftEnterBreaksTheLine();

    void pollDialogValidates();
    void pollDialogOptionLimits();

private:
    std::unique_ptr<QQuickView> loadBubble(qint64 messageId, QSize size = {760, 420});
    std::unique_ptr<QQuickView> loadComposer(MessageComposerState *state);

    TimelineModel m_model;
};

void ChatViewsTest::initTestCase()
{
    m_model.setSelfUserId(selfId);
    m_model.setMembers(fixtureMembers());
    m_model.setAttachmentUrlBuilder([](qint64 id) {
        // Nothing listens there: image tiles end in their failure state.
        return QStringLiteral("http://127.0.0.1:9/api/mobile/t/acme/attachments/%1").arg(id);
    });
    m_model.setMessages(
        fixtureMessages(QStringLiteral(TAMIRO_TEST_DATA_DIR "/messages_page_50.json")));
    // The tests name messages by ids from this page. A fixture that was not read in full is
    // reported here, not later as views that come back null.
    QCOMPARE(m_model.rowCount(), 50);
}

// Turns a message id into a bubble in an active window, with the properties its model row gives.
// Returns null when the id is not in the model, the QML does not load or the window does not
// become active in time, so callers check the result before they use it.
std::unique_ptr<QQuickView> ChatViewsTest::loadBubble(qint64 messageId, QSize size)
{
    const int row = m_model.rowOf(messageId);
    if (row < 0)
        return nullptr;
    auto view = loadView(QStringLiteral("screens/chat/MessageBubble.qml"),
                         bubbleProperties(m_model, row), size);
    if (view) {
        // Key presses and active focus depend on the window being active, so the tests get the
        // view only once it is.
        view->requestActivate();
        if (!QTest::qWaitForWindowActive(view.get()))
            return nullptr;
        // Lets callers aim the mouse at items right away.
        settle(*view);
    }
    return view;
}

// Each row loads a bubble of its own and checks one property of one item in it. Several rows may
// use the same message: 10413, for example, supplies the image tile, the PDF's name and its size.
void ChatViewsTest::bubbleShowsEachKind_data()
{
    QTest::addColumn<qint64>("messageId");
    QTest::addColumn<QString>("item");     // shown for this kind
    QTest::addColumn<QString>("property"); // a property of that item ...
    QTest::addColumn<QString>("contains"); // ... that contains this

    // The body is searched as rich text, so this looks for the colour given to the bold words, not
    // for the words themselves.
    QTest::newRow("markdown bold") << qint64(10401) << "bodyText"
                                   << "text"
                                   << "#815F26";
    QTest::newRow("mention expanded") << qint64(10402) << "bodyText"
                                      << "text"
                                      << "@佐藤 花子";
    QTest::newRow("code span") << qint64(10403) << "bodyText"
                               << "text"
                               << "main";
    // The chip offers its whole label as one property, while the next two rows check the emoji and
    // the number that are drawn as separate items.
    QTest::newRow("reactions") << qint64(10403) << "reactionChip"
                               << "chipText"
                               << "👍 3";
    QTest::newRow("reaction emoji") << qint64(10403) << "reactionEmoji"
                                    << "emoji"
                                    << "👍";
    QTest::newRow("reaction count") << qint64(10403) << "reactionCount"
                                    << "text"
                                    << "3";
    QTest::newRow("quote") << qint64(10405) << "quoteAuthor"
                           << "text"
                           << "";
    QTest::newRow("link preview") << qint64(10406) << "linkPreview"
                                  << "url"
                                  << "https://";
    // A boolean property turned into a string reads "true", so visibility fits the same text
    // comparison as the other rows.
    QTest::newRow("pinned") << qint64(10410) << "pinIcon"
                            << "visible"
                            << "true";
    QTest::newRow("image tile") << qint64(10413) << "imageTile"
                                << "visible"
                                << "true";
    QTest::newRow("pdf tile") << qint64(10413) << "attachmentName"
                              << "text"
                              << "仕様メモ.pdf";
    QTest::newRow("pdf size") << qint64(10413) << "attachmentSize"
                              << "text"
                              << "1.0 MB";
    QTest::newRow("bot pill") << qint64(10417) << "botPill"
                              << "visible"
                              << "true";
    QTest::newRow("poll question") << qint64(10421) << "pollQuestion"
                                   << "text"
                                   << "忘年会";
    QTest::newRow("poll multiple") << qint64(10421) << "pollMultiple"
                                   << "visible"
                                   << "true";
    QTest::newRow("poll votes") << qint64(10421) << "optionVotes"
                                << "text"
                                << "2票";
}

void ChatViewsTest::bubbleShowsEachKind()
{
    QFETCH(qint64, messageId);
    QFETCH(QString, item);
    QFETCH(QString, property);
    QFETCH(QString, contains);

    auto view = loadBubble(messageId);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    // Parts of a bubble may be created after the window is shown, so the item is waited for before
    // its pointer is taken.
    QTRY_VERIFY(findItem(root, item));
    QQuickItem *found = findItem(root, item);
    QVERIFY2(isShown(found), qPrintable(item));
    // Case is ignored because rich text read back from a TextEdit has its colours in lower case,
    // while the row has "#815F26". On failure the actual value is printed, since the bare
    // condition would not tell what was found.
    QVERIFY2(
        found->property(qPrintable(property)).toString().contains(contains, Qt::CaseInsensitive),
        qPrintable(found->property(qPrintable(property)).toString()));
    // Whatever the content, the bubble must still have its header: an author and a time.
    QVERIFY(!textOf(findItem(root, QStringLiteral("authorName"))).isEmpty());
    QVERIFY(!textOf(findItem(root, QStringLiteral("stamp"))).isEmpty());
}

// The chip's emoji is a picture drawn once per size: it must be the emoji in colour, at the
// size of the text beside it.
void ChatViewsTest::reactionEmojiIsDrawnInColour()
{
    auto view = loadBubble(10403);
    QVERIFY(view);
    QQuickItem *emoji = findItem(view->rootObject(), QStringLiteral("reactionEmoji"));
    QQuickItem *count = findItem(view->rootObject(), QStringLiteral("reactionCount"));
    QVERIFY(emoji && count);
    // An emoji that failed to draw could leave an item with no size, and the pixel count below
    // would then have nothing to look at.
    QVERIFY(emoji->width() >= 10 && emoji->height() >= 10);
    QVERIFY(qAbs(emoji->height() - count->height()) <= 2);

    saveScreenshot(*view, QStringLiteral("reaction_chips"));
    const QImage shot = view->grabWindow();
    // The area is in logical units but the grabbed picture is in device pixels, so the loops
    // multiply by the ratio. At a ratio of 2, a top edge at 50.5 starts the scan at pixel row 101.
    const QRectF area = emoji->mapRectToScene(QRectF(0, 0, emoji->width(), emoji->height()));
    const qreal dpr = shot.devicePixelRatio();
    int coloured = 0;
    for (int y = int(area.top() * dpr); y < int(area.bottom() * dpr); ++y) {
        for (int x = int(area.left() * dpr); x < int(area.right() * dpr); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Saturation and value both run from 0 to 255. White and grey have saturation 0 and
            // near-black has a low value, so the background and a monochrome glyph add nothing. A
            // yellow of (255, 200, 50) has saturation 205 and value 255 and counts.
            if (c.hsvSaturation() > 100 && c.value() > 100)
                ++coloured;
        }
    }
    // The smallest size accepted above, 10 by 10, covers about 100 pixels at a ratio of 1, so more
    // than a fifth of it must be coloured. A few tinted pixels on the edges of a grey glyph are
    // not enough.
    QVERIFY2(coloured > 20, qPrintable(QString::number(coloured)));
}

// The bodies have no markup, so the renderer must give a plain form for each. They cover what
// could make the two ways of drawing differ: a fallback font for emoji, explicit line breaks,
// wrapping, and characters that HTML has to escape.
void ChatViewsTest::plainBodyLooksLikeItsRichText_data()
{
    QTest::addColumn<QString>("body");
    QTest::newRow("one line") << QStringLiteral("了解です。確認しておきます。");
    QTest::newRow("emoji") << QStringLiteral("ありがとうございます、助かります 🙏");
    QTest::newRow("line breaks") << QStringLiteral("一行目\n二行目\n三行目です");
    // One sentence repeated six times, long enough to need several lines in the view, so both
    // forms must break the lines at the same places.
    QTest::newRow("wrapping")
        << QStringLiteral("資料を共有フォルダに置きました。ご確認ください。").repeated(6);
    // The signs &, <, > and the quotes are escaped in the rich form but must stay as they are in
    // the plain one. Escaping twice, or not at all, would show as different pixels.
    QTest::newRow("latin and signs")
        << QStringLiteral("Release 1.2 > 1.1 & \"notes\" (#42) it's done, a < b");
}

// A body without markup is drawn as plain text; it must look exactly as its rich text did:
// the same height, and the same pixels.
void ChatViewsTest::plainBodyLooksLikeItsRichText()
{
    QFETCH(QString, body);
    const MarkdownRenderer::Rendered rendered =
        MessageBodyRenderer::renderBodyBoth(body, {}, std::nullopt);
    // An empty plain form makes the bubble use rich text. Without this check the test could
    // compare the rich drawing with itself and pass without proving anything.
    QVERIFY(!rendered.plainText.isEmpty());

    // Both calls pass the same rich text and differ only in the plain one: empty selects the rich
    // drawing, anything else the plain. A failed check in here leaves only this lambda, not the
    // test, and the picture then stays null; the checks after the two calls catch that.
    const auto drawn = [&](const QString &plain, QImage *image) {
        auto view = loadView(QStringLiteral("screens/chat/MessageBubble.qml"),
                             {{QStringLiteral("bodyHtml"), rendered.richText},
                              {QStringLiteral("bodyPlain"), plain},
                              {QStringLiteral("authorName"), QStringLiteral("佐藤 花子")},
                              {QStringLiteral("stampText"), QStringLiteral("10:00")}},
                             {760, 420});
        QVERIFY(view);
        QQuickItem *text = findItem(view->rootObject(), QStringLiteral("bodyText"));
        QVERIFY(isShown(text));
        // Confirms that the intended way of drawing was really taken before its picture is used.
        QCOMPARE(text->property("textFormat").toInt(),
                 plain.isEmpty() ? int(Qt::RichText) : int(Qt::PlainText));
        // The box may have fractional edges; toAlignedRect() widens it to whole pixels, so no part
        // of the text is cut off.
        const QRectF box = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        *image = view->grabWindow().copy(box.toAlignedRect());
    };
    QImage rich;
    QImage plain;
    drawn(QString(), &rich);
    drawn(rendered.plainText, &plain);
    QVERIFY(!rich.isNull());
    // The size is compared first, so a difference in height or width is reported as such and not
    // just as unequal pictures.
    QCOMPARE(plain.size(), rich.size());
    // Qt treats images of different formats as unequal whatever they show, so both are brought to
    // one format first.
    QCOMPARE(plain.convertToFormat(QImage::Format_ARGB32),
             rich.convertToFormat(QImage::Format_ARGB32));
}

void ChatViewsTest::editorLooksLikeTheText_data()
{
    QTest::addColumn<qint64>("messageId"); // a body without markup
    QTest::newRow("Japanese") << qint64(10408);
    QTest::newRow("latin and emoji") << qint64(10410);
    QTest::newRow("with attachments") << qint64(10413);
    QTest::newRow("emoji") << qint64(10415);
}

// The selectable editor that takes a plain body's place draws the same text in the same
// place: nothing moves or changes when it comes.
void ChatViewsTest::editorLooksLikeTheText()
{
    QFETCH(qint64, messageId);
    auto view = loadBubble(messageId, {760, 560});
    QVERIFY(view);
    QQuickItem *bubble = view->rootObject();
    QQuickItem *text = findItem(bubble, QStringLiteral("bodyText"));
    QVERIFY(isShown(text));
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    // Measured on the Text before the swap and used to cut both pictures. If the editor drew its
    // text even one pixel elsewhere, the cut-outs would differ.
    const QRect box =
        text->mapRectToScene(QRectF(0, 0, text->width(), text->height())).toAlignedRect();
    const qreal height = bubble->height();
    const QImage before = view->grabWindow();

    // The swap is asked for directly, not by moving the pointer: hovering also changes the colour
    // of an ordinary bubble, which would make the pictures differ for another reason.
    findItem(bubble, QStringLiteral("bodyBox"))->setProperty("editorWanted", true);
    // The same object name must now lead to the editor, while the old pointer still refers to the
    // hidden Text. Keep both pointers apart: the checks below need each of them.
    QQuickItem *editor = findItem(bubble, QStringLiteral("bodyText"));
    QVERIFY(editor && editor != text);
    QVERIFY(!text->isVisible());
    // A change in height here would push the messages below it up or down just because the pointer
    // came to rest.
    QCOMPARE(bubble->height(), height);
    const QImage after = view->grabWindow();
    QCOMPARE(after.copy(box).convertToFormat(QImage::Format_ARGB32),
             before.copy(box).convertToFormat(QImage::Format_ARGB32));
}

// A plain body is a Text until the pointer rests on it; then the selectable editor takes
// over. A body with markup has the editor from the start.
void ChatViewsTest::restingPointerMakesTheBodySelectable()
{
    auto view = loadBubble(10408);
    QVERIFY(view);
    QQuickItem *bubble = view->rootObject();
    QQuickItem *text = findItem(bubble, QStringLiteral("bodyText"));
    QVERIFY(isShown(text));
    // A Text has no such property, and reading an unknown one gives an invalid value. That tells
    // it apart from the editor, which has the property and must have it switched on.
    QVERIFY(!text->property("selectByMouse").isValid());
    const qreal height = bubble->height();

    QTest::mouseMove(view.get(), centreOf(text));
    // The swap follows only after the pointer has rested for a while, so it is waited for; a check
    // straight after the move would still find the Text.
    QTRY_VERIFY(findItem(bubble, QStringLiteral("bodyText")) != text);
    QQuickItem *editor = findItem(bubble, QStringLiteral("bodyText"));
    QTRY_VERIFY(isShown(editor));
    QVERIFY(!text->isVisible());
    QVERIFY(editor->property("selectByMouse").toBool());
    QVERIFY(editor->property("text").toString().contains(QStringLiteral("ありがとうございます")));
    QCOMPARE(bubble->height(), height);

    // This bubble gets no pointer move at all, so finding selectByMouse switched on shows that its
    // editor did not wait for one.
    auto marked = loadBubble(10401);
    QVERIFY(marked);
    QVERIFY(findItem(marked->rootObject(), QStringLiteral("bodyText"))
                ->property("selectByMouse")
                .toBool());
}

// A pinned bubble keeps its tint under the pointer, while an ordinary one goes from white to
// #FAFAFA. The second half shows that hovering does change a colour, so the unchanged one in the
// first half means something.
void ChatViewsTest::pinnedBubbleKeepsItsColour()
{
    auto view = loadBubble(10410);
    QVERIFY(view);
    QQuickItem *bubble = view->rootObject();
    QCOMPARE(bubble->property("color").value<QColor>(), QColor(QStringLiteral("#FEF7E6")));
    QVERIFY(isShown(findItem(bubble, QStringLiteral("pinBar"))));
    QTest::mouseMove(view.get(), QPoint(300, 20));
    // Hover must have arrived before the colour is read again. Otherwise the comparison would pass
    // simply because nothing had happened yet.
    QTRY_VERIFY(bubble->property("hovered").toBool());
    QCOMPARE(bubble->property("color").value<QColor>(), QColor(QStringLiteral("#FEF7E6")));

    auto plain = loadBubble(10401);
    QVERIFY(plain);
    QQuickItem *other = plain->rootObject();
    QEvent leave(QEvent::Leave);
    // The new window may open under the pointer and start out hovered. The leave event brings it
    // back to its resting state, so that white can be checked first.
    QCoreApplication::sendEvent(plain.get(), &leave);
    QTRY_COMPARE(other->property("color").value<QColor>(), QColor(Qt::white));
    QTest::mouseMove(plain.get(), QPoint(320, 40));
    QTRY_COMPARE(other->property("color").value<QColor>(), QColor(QStringLiteral("#FAFAFA")));
}

// Takes the delete control through both answers: cancelling must emit nothing, and confirming must
// emit exactly one request with the attachment's id.
void ChatViewsTest::ownFileOffersDeleteAfterConfirmation()
{
    auto view = loadBubble(10413, {760, 560});
    QVERIFY(view);
    QQuickItem *bubble = view->rootObject();
    // Signals declared in QML have no C++ member to point to, so the spy is connected by the
    // signature as text; the parameter types must match it exactly.
    QSignalSpy deletes(bubble, SIGNAL(attachmentDeleteRequested(QVariant)));
    QTRY_VERIFY(findItem(bubble, QStringLiteral("attachmentDelete")));
    // Only the PDF card has a delete control; the image tile offers none.
    QCOMPARE(findItems(bubble, QStringLiteral("attachmentDelete")).size(), 1);
    QQuickItem *shown = findItem(bubble, QStringLiteral("attachmentDelete"));
    QVERIFY(isShown(shown));
    // The dialog is made as a child object of the attachment's tile. The walk up from the button
    // finds the tile, where the dialog is then searched for.
    QQuickItem *tile = shown;
    while (tile && tile->objectName() != QStringLiteral("attachmentTile"))
        tile = tile->parentItem();
    QVERIFY(tile);
    // Without a stored token the image area waits with its progress ring.
    QVERIFY(isShown(findItem(bubble, QStringLiteral("imageProgress"))));
    // The image area has its full height while there is no picture in it yet.
    QCOMPARE(findItem(bubble, QStringLiteral("imageTile"))->height(), 160.0);
    settle(*view);

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(shown));
    // The dialog destroys itself after closing. A QPointer turns null at that moment, where a
    // plain pointer would be left dangling.
    QPointer<QObject> dialog;
    QTRY_VERIFY((dialog = tile->findChild<QObject *>(QStringLiteral("attachmentDeleteDialog"))));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("添付を削除しますか?"));
    QCOMPARE(dialog->property("message").toString(),
             QStringLiteral("「仕様メモ.pdf」を削除します。 この操作は元に戻せません。"));
    // Cancelling asks nothing of the conversation.
    QMetaObject::invokeMethod(dialog, "close");
    // A destroyed dialog counts as closed, and testing for null first keeps the property from
    // being read through a null pointer.
    QTRY_VERIFY(!dialog || !dialog->property("visible").toBool());
    // Waits for the destruction too, not only for the closing. The search after the next click
    // then cannot come upon the old dialog.
    QTRY_VERIFY(!dialog);
    QCOMPARE(deletes.size(), 0);

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(shown));
    QTRY_VERIFY((dialog = tile->findChild<QObject *>(QStringLiteral("attachmentDeleteDialog"))));
    QTRY_VERIFY(dialog->property("opened").toBool());
    // The controls of a popup are drawn in the window's overlay, not among the bubble's child
    // items, so the footer is reached through the dialog's own property.
    QQuickItem *confirm =
        findItem(dialog->property("footer").value<QQuickItem *>(), QStringLiteral("confirmButton"));
    QVERIFY(confirm);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(confirm));
    QTRY_COMPARE(deletes.size(), 1);
    // The request carries the id of the attachment, not the id of the message, which is 10413.
    QCOMPARE(deletes.first().first().toLongLong(), 812);
}

// Follows the bar through its whole life on one bubble: shown on hover, gone on leave, held back
// under a still pointer, and shown again by a move or by resting. A second bubble then shows which
// buttons another author's message lacks.
void ChatViewsTest::actionBarFollowsHover()
{
    auto view = loadBubble(10402); // own message
    QVERIFY(view);
    QQuickItem *bubble = view->rootObject();
    // The pointer may still rest where an earlier window was.
    QEvent away(QEvent::Leave);
    // Starts from a known state without hover, so the bar checked below is due to the move that
    // follows.
    QCoreApplication::sendEvent(view.get(), &away);
    QTRY_VERIFY(!actionBar(bubble));
    QTest::mouseMove(view.get(), QPoint(300, 30));
    QTRY_VERIFY(actionBar(bubble));
    QQuickItem *bar = actionBar(bubble);
    QVERIFY(isShown(findItem(bar, QStringLiteral("actQuote"))));
    QVERIFY(isShown(findItem(bar, QStringLiteral("actEdit"))));
    QVERIFY(isShown(findItem(bar, QStringLiteral("actDelete"))));
    // The pin button names what it would do, and this message is not pinned.
    QCOMPARE(findItem(bar, QStringLiteral("actPin"))->property("tooltip").toString(),
             QStringLiteral("ピン留め"));
    // 4 above the bubble, 16 from its right edge.
    QCOMPARE(bar->mapToItem(bubble, QPointF(0, 0)).y(), -4.0);
    // The bar's right edge is mapped, not its left one, so the check holds for whatever width its
    // buttons give it.
    QCOMPARE(bar->mapToItem(bubble, QPointF(bar->width(), 0)).x(), bubble->width() - 16);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.get(), &leave);
    // On a timeout the message lists three states of the bubble, so a bar that stays can be traced
    // to hover, to a tap or to an open palette.
    QTRY_VERIFY2(!actionBar(bubble),
                 qPrintable(QStringLiteral("hovered %1 opened %2 palette %3")
                                .arg(bubble->property("hovered").toBool())
                                .arg(bubble->property("opened").toBool())
                                .arg(bubble->property("paletteOpen").toBool())));

    // A message that comes under a still pointer (a list scrolling under it) gets no bar
    // until the pointer moves or rests there.
    // (Each move goes somewhere new: a move to where the pointer already is is dropped.)
    bubble->setProperty("hoverRestInterval", 60 * 60 * 1000);
    // With the rest time set to an hour, the timer cannot fire during the test. This first move
    // only brings the pointer in, so the bubble is hovered and yet has no bar.
    QTest::mouseMove(view.get(), QPoint(310, 40));
    QTRY_VERIFY(bubble->property("hovered").toBool());
    QVERIFY(!actionBar(bubble));
    // A second move within the bubble, 4 across and 3 down, brings the bar at once. It is checked
    // without waiting, so a bar that came only after some delay would fail.
    QTest::mouseMove(view.get(), QPoint(314, 43));
    QVERIFY(actionBar(bubble));
    QCoreApplication::sendEvent(view.get(), &leave);
    QTRY_VERIFY(!actionBar(bubble));
    // Now the opposite: with a rest time of one millisecond a single move is enough, so here the
    // bar comes from resting and not from a second move.
    bubble->setProperty("hoverRestInterval", 1);
    QTest::mouseMove(view.get(), QPoint(320, 50));
    QTRY_VERIFY(actionBar(bubble));

    // Someone else's message: no edit, and no delete unless allowed.
    auto other = loadBubble(10403);
    QVERIFY(other);
    // The intervals set above belong to the first bubble; this one still has its own rest time, so
    // its bar is waited for.
    QTest::mouseMove(other.get(), QPoint(300, 30));
    QTRY_VERIFY(actionBar(other->rootObject()));
    QVERIFY(!isShown(findItem(actionBar(other->rootObject()), QStringLiteral("actEdit"))));
    QVERIFY(!isShown(findItem(actionBar(other->rootObject()), QStringLiteral("actDelete"))));
}

// A tap keeps the bar open without a hovering pointer, and a second tap lets go of it. An open
// palette must close along with it.
void ChatViewsTest::tapHoldsActionBarOpen()
{
    auto view = loadBubble(10401);
    QVERIFY(view);
    QQuickItem *bubble = view->rootObject();
    // Below the text: a tap on the bubble itself (the text takes presses for selecting).
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(400, 300));
    QTRY_VERIFY(bubble->property("opened").toBool());
    QVERIFY(actionBar(bubble));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.get(), &leave);
    // The bar would also be there because of the hover. Only once that has ended does its presence
    // prove that the tap holds it.
    QTRY_VERIFY(!bubble->property("hovered").toBool());
    QVERIFY(actionBar(bubble)); // held open by the tap

    QQuickItem *react = findItem(actionBar(bubble), QStringLiteral("actReaction"));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(react));
    QTRY_VERIFY(bubble->property("paletteOpen").toBool());

    // The same spot as the first tap: the bubble toggles, so this one closes it.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(400, 300));
    QTRY_VERIFY(!bubble->property("opened").toBool());
    QVERIFY(!bubble->property("paletteOpen").toBool());
}

// Emoji can be chosen in two ways, from the palette and by a chip under the message. Both must
// give the same signal with the emoji as its argument.
void ChatViewsTest::paletteChoosesEmoji()
{
    auto view = loadBubble(10403);
    QVERIFY(view);
    QQuickItem *bubble = view->rootObject();
    QSignalSpy reactions(bubble, SIGNAL(reactionToggled(QString)));
    QTest::mouseMove(view.get(), QPoint(300, 30));
    QTRY_VERIFY(actionBar(bubble));
    // The bar comes with every hover that rests: its palette is only made when asked for.
    QVERIFY(findItems(actionBar(bubble), QStringLiteral("paletteEmoji")).isEmpty());
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      centreOf(findItem(actionBar(bubble), QStringLiteral("actReaction"))));
    QTRY_VERIFY(isShown(findItem(actionBar(bubble), QStringLiteral("reactionPalette"))));
    const QList<QQuickItem *> emoji = findItems(actionBar(bubble), QStringLiteral("paletteEmoji"));
    QCOMPARE(emoji.size(), 6);
    // Index 1 is the second of the six, the heart that the signal must then carry. The palette
    // closes as part of the choice, so that is checked without a further wait.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(emoji.at(1)));
    QTRY_COMPARE(reactions.size(), 1);
    QCOMPARE(reactions.first().first().toString(), QStringLiteral("❤️"));
    QVERIFY(!bubble->property("paletteOpen").toBool());

    // A chip toggles its own emoji.
    QQuickItem *chip = findItem(bubble, QStringLiteral("reactionChip"));
    QVERIFY(chip);
    // The first chip of this message is the one with 👍, so toggling it must give that emoji and
    // not the heart chosen last.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(chip));
    QTRY_COMPARE(reactions.size(), 2);
    QCOMPARE(reactions.last().first().toString(), QStringLiteral("👍"));
}

void ChatViewsTest::deleteAsksFirst()
{
    auto view = loadBubble(10402);
    QVERIFY(view);
    QQuickItem *bubble = view->rootObject();
    QSignalSpy deletes(bubble, SIGNAL(deleteRequested()));
    // Dialogs destroy themselves once closed.
    QPointer<QObject> dialog;
    QVariant opened;
    // A QML function without declared types returns a QVariant to C++, so the call must provide
    // room for one even though the value is not used here; with another type the call would fail.
    QVERIFY(QMetaObject::invokeMethod(bubble, "openDeleteDialog", Q_RETURN_ARG(QVariant, opened)));
    QTRY_VERIFY((dialog = bubble->findChild<QObject *>(QStringLiteral("deleteDialog"))));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("メッセージ削除"));
    QCOMPARE(dialog->property("message").toString(),
             QStringLiteral("このメッセージを削除しますか？"));
    // Escape stands for cancelling: the dialog must go without a delete request.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog || !dialog->property("visible").toBool());
    QCOMPARE(deletes.size(), 0);

    // The second round goes through the action bar and not the function, so the button's
    // connection to the dialog is tested as well.
    QTest::mouseMove(view.get(), QPoint(300, 30));
    QTRY_VERIFY(actionBar(bubble));
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      centreOf(findItem(actionBar(bubble), QStringLiteral("actDelete"))));
    QTRY_VERIFY((dialog = bubble->findChild<QObject *>(QStringLiteral("deleteDialog"))));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem *confirm =
        findItem(dialog->property("footer").value<QQuickItem *>(), QStringLiteral("confirmButton"));
    QCOMPARE(confirm->property("text").toString(), QStringLiteral("削除"));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(confirm));
    QTRY_COMPARE(deletes.size(), 1);
}

// Saving works in two ways: a text of white space only closes the dialog without a request, and
// any other text is sent without the spaces around it.
void ChatViewsTest::editDialogGivesTrimmedText()
{
    auto view = loadBubble(10402);
    QVERIFY(view);
    QQuickItem *bubble = view->rootObject();
    QSignalSpy edits(bubble, SIGNAL(editRequested(QString)));

    // Returns the dialog just made, or null if the call failed. Every opening makes a new one, so
    // pointers from an earlier opening must not be used again.
    const auto openDialog = [&]() -> QObject * {
        QVariant result;
        QMetaObject::invokeMethod(bubble, "openEditDialog", Q_RETURN_ARG(QVariant, result));
        return result.value<QObject *>();
    };
    QPointer<QObject> dialog = openDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("メッセージを編集"));
    auto *field = dialog->findChild<QQuickItem *>(QStringLiteral("editField"));
    QVERIFY(field);
    // The stored body, mention tokens as stored.
    QCOMPARE(field->property("text").toString(), QStringLiteral("@u12 資料の確認をお願いします 🙏"));

    // Spaces and a line break leave nothing after trimming, so an edit cannot turn a message into
    // an empty one.
    field->setProperty("text", QStringLiteral("   \n "));
    QMetaObject::invokeMethod(dialog, "save");
    QTRY_VERIFY(!dialog || !dialog->property("visible").toBool());
    QCOMPARE(edits.size(), 0);

    dialog = openDialog();
    QTRY_VERIFY(dialog->property("opened").toBool());
    // The earlier field belonged to the dialog that has closed, so it is looked up again in the
    // new one.
    field = dialog->findChild<QQuickItem *>(QStringLiteral("editField"));
    field->setProperty("text", QStringLiteral("  直しました  "));
    QMetaObject::invokeMethod(dialog, "save");
    QTRY_COMPARE(edits.size(), 1);
    QCOMPARE(edits.first().first().toString(), QStringLiteral("直しました"));
}

// The view refers to the state but does not own it. The state must outlive the view, so the tests
// declare it first and it is destroyed last. Returns null if loading or activation fails.
std::unique_ptr<QQuickView> ChatViewsTest::loadComposer(MessageComposerState *state)
{
    auto view = loadView(QStringLiteral("screens/chat/MessageComposer.qml"),
                         {{QStringLiteral("composer"), QVariant::fromValue(state)}}, {700, 420});
    if (view) {
        view->requestActivate();
        if (!QTest::qWaitForWindowActive(view.get()))
            return nullptr;
        settle(*view);
    }
    return view;
}

// A view holding one PollDialog (a popup cannot be a view's root).
std::unique_ptr<QQuickView> loadPollDialog(QSize size)
{
    tamiro::applyApplicationSettings();
    auto view = std::make_unique<QQuickView>();
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    // A view needs an item as its root, and this small one serves only that purpose; the dialog is
    // created separately with the same engine.
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/screens/chat/UnreadDivider.qml")));
    QQmlComponent component(view->engine());
    // Beside the dialog's own file, so its directory is imported as for the screen.
    component.setData("import QtQuick\nimport Tamiro\nPollDialog {}",
                      QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/screens/chat/PollDialogTest.qml")));
    // Creation gives null when the QML has errors. They are printed here, because the caller only
    // sees that there is no view.
    auto *dialog = component.create();
    if (!dialog) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    // Two different parents are needed. The object parent makes the view own the dialog and delete
    // it; the visual parent set next gives the popup a window to open in. Without the second it
    // could not be shown.
    dialog->setParent(view.get());
    dialog->setProperty("parent", QVariant::fromValue(view->contentItem()));
    // Kept as a dynamic property, so the function can return just the view and the tests can still
    // get at the dialog.
    view->setProperty("dialog", QVariant::fromValue(dialog));
    view->show();
    view->requestActivate();
    if (!QTest::qWaitForWindowActive(view.get()))
        return nullptr;
    return view;
}

namespace {

// Records every body sent and finishes at once, so the composer sees a send that succeeded. The
// list is borrowed and must outlive the state that holds these hooks. File paths are not recorded.
MessageComposerState::Hooks countingHooks(QStringList *sent)
{
    MessageComposerState::Hooks hooks;
    hooks.send = [sent](QString body, QStringList) -> QCoro::Task<> {
        sent->append(body);
        co_return;
    };
    return hooks;
}

// Ids count up from 1 in the order of the names, so 鈴木 大翔 is 2 and 高橋 結衣 is 3; the tests expect
// "@u2" and "@u3" from that. Nine members are more than the picker shows beside "@channel", so its
// limit is tested too.
QList<MentionMember> members()
{
    QList<MentionMember> list;
    const char *names[] = {"佐藤 陽菜", "鈴木 大翔", "高橋 結衣", "田中 蓮", "伊藤 さくら",
                           "渡辺 湊",   "山本 美咲", "中村 健太", "小林 葵"};
    qint64 id = 1;
    for (const char *name : names)
        list.append({id++, QString::fromUtf8(name), std::nullopt});
    return list;
}

QQuickItem *composerField(QQuickView &view)
{
    return findItem(view.rootObject(), QStringLiteral("composerField"));
}

} // namespace

// One text goes through opening, moving, choosing, cancelling and sending. The steps build on each
// other: the name chosen first is still in the field when the message is sent.
void ChatViewsTest::pickerFollowsKeys()
{
    QStringList sent;
    MessageComposerState state(3, nullptr, countingHooks(&sent));
    state.setCandidates(members());
    state.start();
    auto view = loadComposer(&state);
    QVERIFY(view);
    QQuickItem *field = composerField(*view);
    QVERIFY(field);
    // Typed characters go to the item with active focus, so nothing may be typed before the field
    // has it.
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());

    typeText(view.get(), QStringLiteral("@"));
    QQuickItem *picker = findItem(view->rootObject(), QStringLiteral("mentionPicker"));
    QTRY_VERIFY(isShown(picker));
    // "@channel" and the first seven members.
    QTRY_COMPARE(findItems(picker, QStringLiteral("mentionName")).size(), 8);
    QCOMPARE(textOf(findItems(picker, QStringLiteral("mentionName")).first()),
             QStringLiteral("@channel"));

    // With eight rows the index runs from 0 to 7: up from 0 gives 7, and down from 7 gives 0.
    QTest::keyClick(view.get(), Qt::Key_Up); // wraps to the last row
    QCOMPARE(state.mentionIndex(), 7);
    QTest::keyClick(view.get(), Qt::Key_Down); // and back to the first
    QCOMPARE(state.mentionIndex(), 0);
    // Two steps down from "@channel" at 0 pass 佐藤 陽菜 at 1 and stop at 鈴木 大翔 at 2, the name that
    // Enter then inserts.
    QTest::keyClick(view.get(), Qt::Key_Down);
    QTest::keyClick(view.get(), Qt::Key_Down);
    QCOMPARE(state.mentionIndex(), 2);
    QQuickItem *highlighted = findItem(picker, QStringLiteral("mentionRow_2"));
    QCOMPARE(highlighted->property("color").value<QColor>(), QColor(QStringLiteral("#FBF5E6")));

    QTest::keyClick(view.get(), Qt::Key_Return);
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("@鈴木 大翔 "));
    // The cursor stands behind the inserted space: one for "@", two for each half of the name and
    // two spaces make 7, so typing can go on directly.
    QCOMPARE(field->property("cursorPosition").toInt(), 7);
    QTRY_VERIFY(!isShown(picker));
    // The same Enter must not both choose a name and send the message.
    QVERIFY(sent.isEmpty());

    // Escape closes a picker and leaves the text.
    typeText(view.get(), QStringLiteral("@高"));
    QTRY_VERIFY(isShown(picker));
    // Only 高橋 結衣 matches what follows the "@", and "@channel" is filtered out too.
    QTRY_COMPARE(findItems(picker, QStringLiteral("mentionName")).size(), 1);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QTRY_VERIFY(!isShown(picker));
    QCOMPARE(field->property("text").toString(), QStringLiteral("@鈴木 大翔 @高"));

    // Enter without a picker sends, with names turned into tokens.
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTRY_COMPARE(sent.size(), 1);
    // Only a name chosen from the picker becomes a token. The "@高" left behind by Escape goes out
    // as it was typed.
    QCOMPARE(sent.first(), QStringLiteral("@u2 @高"));
    QTRY_COMPARE(field->property("text").toString(), QString());
}

// While an input method is converting, Enter belongs to it. Here it must neither choose from an
// open picker nor send a plain message; the first Enter after the commit does each of these.
void ChatViewsTest::enterDuringCompositionNeitherSendsNorSelects()
{
    QStringList sent;
    MessageComposerState state(3, nullptr, countingHooks(&sent));
    state.setCandidates(members());
    state.start();
    auto view = loadComposer(&state);
    QVERIFY(view);
    QQuickItem *field = composerField(*view);
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());

    typeText(view.get(), QStringLiteral("@"));
    QTRY_VERIFY(state.isMentionOpen());

    // The input method is converting "たか".
    QInputMethodEvent composing(QStringLiteral("たか"), {});
    // Sent straight to the field, as an input method would do it. The text is only a preedit, so
    // it is shown but is not yet part of the field's text, which is why that still reads "@"
    // below.
    QCoreApplication::sendEvent(field, &composing);
    QTRY_VERIFY(field->property("inputMethodComposing").toBool());

    QTest::keyClick(view.get(), Qt::Key_Return);
    QVERIFY(sent.isEmpty());
    QVERIFY(state.isMentionOpen());
    QCOMPARE(field->property("text").toString(), QStringLiteral("@"));

    // Confirming the conversion commits the text; the next Enter chooses the mention.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("高"));
    QCoreApplication::sendEvent(field, &commit);
    QTRY_VERIFY(!field->property("inputMethodComposing").toBool());
    // The query must have taken in the committed character before Enter is pressed, or the choice
    // would be made from the unfiltered list and insert its first row.
    QTRY_COMPARE(state.mentionQuery(), QStringLiteral("高"));
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("@高橋 結衣 "));
    QVERIFY(sent.isEmpty());

    // Plain text: a composition's Enter does not send either.
    QInputMethodEvent composing2(QStringLiteral("よろしく"), {});
    QCoreApplication::sendEvent(field, &composing2);
    QTRY_VERIFY(field->property("inputMethodComposing").toBool());
    QTest::keyClick(view.get(), Qt::Key_Return);
    QVERIFY(sent.isEmpty());
    QInputMethodEvent commit2;
    commit2.setCommitString(QStringLiteral("よろしく"));
    QCoreApplication::sendEvent(field, &commit2);
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTRY_COMPARE(sent.size(), 1);
    // The text reads "@高橋 結衣 よろしく", and the name becomes the token of member 3. One entry in the
    // list means that the Enter during the composition left nothing behind.
    QCOMPARE(sent.first(), QStringLiteral("@u3 よろしく"));
}

// Covers what the composer does apart from mentions: line breaks, refusing a blank message, and
// the chips of waiting files. No members are given, so no picker can take the Enter key.
void ChatViewsTest::shiftEnterBreaksTheLine()
{
    QStringList sent;
    MessageComposerState state(3, nullptr, countingHooks(&sent));
    state.start();
    auto view = loadComposer(&state);
    QVERIFY(view);
    QQuickItem *field = composerField(*view);
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(view.get(), QStringLiteral("一行目"));
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier);
    typeText(view.get(), QStringLiteral("二行目"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("一行目\n二行目"));
    QVERIFY(sent.isEmpty());
    // The state must hold the same text as the field, since that is where the message is sent
    // from.
    QCOMPARE(state.text(), QStringLiteral("一行目\n二行目"));

    // Only white space: nothing is sent and the field stays as it was.
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    typeText(view.get(), QStringLiteral("   "));
    QTest::keyClick(view.get(), Qt::Key_Return);
    QVERIFY(sent.isEmpty());
    QCOMPARE(field->property("text").toString(), QStringLiteral("   "));

    // Files wait as chips; a chip's button removes only its file.
    state.controller()->addAttachment(QStringLiteral("/tmp/a/見積書.pdf"));
    state.controller()->addAttachment(QStringLiteral("/tmp/b/photo.png"));
    QTRY_COMPARE(findItems(view->rootObject(), QStringLiteral("fileChip")).size(), 2);
    settle(*view);
    // The chip shows the file's name without its directory.
    QCOMPARE(textOf(findItem(view->rootObject(), QStringLiteral("fileChipName"))),
             QStringLiteral("見積書.pdf"));
    QQuickItem *remove = findItem(findItems(view->rootObject(), QStringLiteral("fileChip")).first(),
                                  QStringLiteral("fileChipRemove"));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(remove));
    // The file that remains keeps its full path; removing by the wrong index would leave the other
    // one.
    QTRY_COMPARE(state.controller()->attachments(),
                 QStringList{QStringLiteral("/tmp/b/photo.png")});
    saveScreenshot(*view, QStringLiteral("chat_composer"));
}

// Tries one form against its rules in turn, leaving it open after each error, until it is
// accepted. The field contents carry over from step to step, so the order matters.
void ChatViewsTest::pollDialogValidates()
{
    auto view = loadPollDialog({600, 720});
    QVERIFY(view);
    QObject *dialog = view->property("dialog").value<QObject *>();
    auto *form = dialog->property("form").value<PollDialogState *>();
    QVERIFY(form);
    // The arguments are the question, the options and whether several may be chosen; the checks at
    // the end read them by position.
    QSignalSpy created(dialog, SIGNAL(created(QString, QVariant, bool)));
    QMetaObject::invokeMethod(dialog, "openFresh");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem *content = dialog->property("contentItem").value<QQuickItem *>();
    QQuickItem *footer = dialog->property("footer").value<QQuickItem *>();
    QQuickItem *create = findItem(footer, QStringLiteral("createButton"));
    QVERIFY(create);

    // Empty question: that message, even with empty options.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(create));
    QTRY_COMPARE(textOf(findItem(content, QStringLiteral("pollError"))),
                 QStringLiteral("質問を入力してください"));
    QVERIFY(isShown(findItem(content, QStringLiteral("pollError"))));

    // A question and one option of spaces only.
    QQuickItem *question =
        findItem(findItem(content, QStringLiteral("questionField")), QStringLiteral("input"));
    // The named field is a wrapper around its label and input. Focus has to go to the inner input,
    // or the typed text would not arrive.
    question->forceActiveFocus();
    typeText(view.get(), QStringLiteral("ランチどこにする？"));
    QCOMPARE(form->question(), QStringLiteral("ランチどこにする？"));
    QQuickItem *first =
        findItem(findItem(content, QStringLiteral("optionField_0")), QStringLiteral("input"));
    first->forceActiveFocus();
    typeText(view.get(), QStringLiteral("蕎麦"));
    QQuickItem *second =
        findItem(findItem(content, QStringLiteral("optionField_1")), QStringLiteral("input"));
    second->forceActiveFocus();
    // An option of spaces counts as empty. With "蕎麦" there is just one real option, fewer than the
    // two required.
    typeText(view.get(), QStringLiteral("   "));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(create));
    QTRY_COMPARE(textOf(findItem(content, QStringLiteral("pollError"))),
                 QStringLiteral("選択肢を2つ以上入力してください"));
    QCOMPARE(created.size(), 0);

    // Three fields with the middle one empty give two options in order.
    form->setOption(1, QString());
    form->addOption();
    // The field for the new option is created only after the form has grown, so it is waited for
    // before its input is looked up.
    QTRY_VERIFY(findItem(content, QStringLiteral("optionField_2")));
    QQuickItem *third =
        findItem(findItem(content, QStringLiteral("optionField_2")), QStringLiteral("input"));
    third->forceActiveFocus();
    typeText(view.get(), QStringLiteral("カレー"));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(create));
    QTRY_COMPARE(created.size(), 1);
    QCOMPARE(created.first().at(0).toString(), QStringLiteral("ランチどこにする？"));
    // The empty middle option is dropped and the others keep their order: "蕎麦", empty, "カレー" gives
    // two options.
    QCOMPARE(created.first().at(1).toStringList(),
             (QStringList{QStringLiteral("蕎麦"), QStringLiteral("カレー")}));
    QCOMPARE(created.first().at(2).toBool(), false);
    // Only an accepted form closes the dialog; after the two errors above it was still open for
    // the next attempt.
    QTRY_VERIFY(!dialog->property("visible").toBool());
    saveScreenshot(*view, QStringLiteral("chat_poll_dialog_closed"));
}

// Checks the bounds of the form: from two to ten options, and a question of at most 200
// characters. In between, removing an option must move the later ones up.
void ChatViewsTest::pollDialogOptionLimits()
{
    auto view = loadPollDialog({600, 900});
    QVERIFY(view);
    QObject *dialog = view->property("dialog").value<QObject *>();
    auto *form = dialog->property("form").value<PollDialogState *>();
    QMetaObject::invokeMethod(dialog, "openFresh");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem *content = dialog->property("contentItem").value<QQuickItem *>();
    QCOMPARE(textOf(findItem(content, QStringLiteral("optionField_1"))), QString());
    QCOMPARE(findItem(content, QStringLiteral("optionField_1"))->property("label").toString(),
             QStringLiteral("選択肢 2"));
    // Two fields: no removing.
    QVERIFY(!findItem(content, QStringLiteral("removeOption_0"))->isEnabled());

    form->setOption(0, QStringLiteral("A"));
    form->setOption(1, QStringLiteral("B"));
    form->addOption();
    form->setOption(2, QStringLiteral("C"));
    QTRY_VERIFY(findItem(content, QStringLiteral("removeOption_0")));
    // With a third option one can be spared, so removing is allowed again.
    QTRY_VERIFY(findItem(content, QStringLiteral("removeOption_0"))->isEnabled());
    settle(*view);
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      centreOf(findItem(content, QStringLiteral("removeOption_0"))));
    // Taking the first of A, B and C away leaves B and C. The first field must then show B, so the
    // input has to follow the form and not keep what it showed before.
    QTRY_COMPARE(form->optionCount(), 2);
    QTRY_COMPARE(
        findItem(findItem(content, QStringLiteral("optionField_0")), QStringLiteral("input"))
            ->property("text")
            .toString(),
        QStringLiteral("B"));
    // Labels follow the position, so the option that was third is now number 2.
    QCOMPARE(findItem(content, QStringLiteral("optionField_1"))->property("label").toString(),
             QStringLiteral("選択肢 2"));

    // Fills the form to its limit of ten, where the button for adding is disabled.
    while (form->optionCount() < 10)
        form->addOption();
    QTRY_VERIFY(!findItem(content, QStringLiteral("addOptionButton"))->isEnabled());
    // The question refuses more than 200 characters.
    form->setQuestion(QString(250, QLatin1Char('x')));
    // A text that is too long is cut, not refused as a whole: of 250 characters the first 200 are
    // kept.
    QCOMPARE(form->question().size(), 200);
    QVERIFY(!form->multiple());
    saveScreenshot(*view, QStringLiteral("chat_poll_dialog"));
}

// The test class is defined in this source file, so its moc output is included right below;
// without it the class would have no meta-object and the program would not link.
TAMIRO_TEST_MAIN_GUI(ChatViewsTest)
#include "tst_chat_views.moc"
