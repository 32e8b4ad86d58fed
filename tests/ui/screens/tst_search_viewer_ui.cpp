// The message search and the attachment viewer as a person sees them, with the real QML
// offscreen against the devserver's demo tenant: from the sidebar's search box to a hit and
// into its room, back to the search with the query still there; and from a conversation's
// attachment tiles into the viewer for a picture, a PDF, a source file and a file it cannot
// show. Screenshots of each.

#include "qml_test_support.h"
#include "shell_fixture.h"
#include "task_wait.h"
#include "test_main.h"

#include "providers/app_scope.h"
#include "widgets/remote_image.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline_model.h"
#include "services/mobile_api_service.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QQuickView>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::test;
using namespace tamiro::testing;

namespace {

constexpr int devTeamRoom = 2;

QByteArray pngBytes()
{
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor("#E3F2FD"));
    QPainter painter(&image);
    painter.setBrush(QColor("#2E7D32"));
    painter.drawEllipse(QPoint(240, 160), 120, 120);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 28));
        painter.drawText(QRect(0, 0, writer.width(), 1200), Qt::AlignCenter,
                         QStringLiteral("四半期計画 %1 / %2").arg(page + 1).arg(pages));
    }
    painter.end();
    return bytes;
}

} // namespace

class TstSearchViewerUi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { AppScope::setContainer(nullptr); }

    void searchFromTheSidebarToAHit();
    void attachmentTileOpensTheViewer_data();
    void attachmentTileOpensTheViewer();

private:
    devserver::DevServer m_server;
    QTemporaryDir m_dir;
    std::shared_ptr<NotifierRecord> m_record = std::make_shared<NotifierRecord>();
    std::unique_ptr<WindowsNotifier> m_notifier;
    std::unique_ptr<ProviderContainer> m_c;
};

void TstSearchViewerUi::initTestCase()
{
    // The viewer's cache goes where this run says, not into the user's own.
    qputenv("XDG_CACHE_HOME", m_dir.filePath("cache").toUtf8());
    QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    m_notifier = recordingNotifier(m_record);
    ShellSetup setup;
    setup.options.notifier = m_notifier.get();
    m_c = signedInContainer(m_server, sato, "acme", shellOverrides(std::move(setup)));
    AppScope::setContainer(m_c.get());

    // One message with a file of every kind the viewer shows, the newest of the room.
    const QList<QPair<QString, QByteArray>> files{
        {"構成図.png", pngBytes()},
        {"四半期計画.pdf", pdfBytes(3)},
        {"greet.py", "import sys\n\n\n# 起動時の挨拶\ndef main() -> int:\n    "
                     "print(\"こんにちは\")\n    return 0\n\n\nsys.exit(main())\n"},
        {"backup.zip", QByteArray("PK\x03\x04", 4) + QByteArray(2000, '\0')},
    };
    QStringList paths;
    for (const auto &[name, bytes] : files) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        paths.append(file.fileName());
    }
    await(m_c->read(mobileApiProvider)
              ->postMessage("acme", devTeamRoom, paths, QStringLiteral("資料一式です"),
                            std::nullopt));
}

void TstSearchViewerUi::searchFromTheSidebarToAHit()
{
    Router *router = m_c->read(routerProvider).get();
    router->go(QStringLiteral("/rooms/%1").arg(devTeamRoom));
    auto view = loadView(QStringLiteral("shell/AdaptiveHomeShell.qml"),
                         {{"router", QVariant::fromValue<QObject *>(router)},
                          {"container", QVariant::fromValue<QObject *>(m_c.get())}},
                         QSize(1280, 800));
    QVERIFY(view);
    view->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    QQuickItem *root = view->rootObject();

    click(view.get(), findItem(root, "searchInput"));
    QCOMPARE(router->location(), QStringLiteral("/search"));
    QQuickItem *field = nullptr;
    QTRY_VERIFY((field = findItem(root, "searchQuery")));
    QCOMPARE(textOf(findItem(root, "searchEmpty")), QStringLiteral("2文字以上で検索できます"));
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(view.get(), QStringLiteral("資料"));
    QTRY_VERIFY_WITH_TIMEOUT(findItems(root, "searchHit").size() > 1, kTimeout);
    QQuickItem *first = findItems(root, "searchHit").first();
    // The newest hit is the message with the files, in the room's own name.
    QCOMPARE(textOf(findItem(first, "hitTitle")), QStringLiteral("佐藤 陽菜 in 開発チーム"));
    QCOMPARE(textOf(findItem(first, "hitBody")), QStringLiteral("資料一式です"));
    QVERIFY(!textOf(findItem(first, "hitTime")).isEmpty());
    QVERIFY(!isShown(findItem(root, "searchEmpty")));
    QTRY_VERIFY(!isShown(findItem(root, "searchProgress")));
    saveScreenshot(*view, QStringLiteral("search_hits"));

    click(view.get(), first);
    QVERIFY2(
        router->location().startsWith(QStringLiteral("/rooms/%1?message_id=").arg(devTeamRoom)),
        qPrintable(router->location()));

    // Back to the search: what was typed is there, with its hits.
    click(view.get(), findItem(root, "searchInput"));
    QTRY_COMPARE(textOf(findItem(root, "searchQuery")), QStringLiteral("資料"));
    QTRY_VERIFY_WITH_TIMEOUT(findItems(root, "searchHit").size() > 1, kTimeout);
}

void TstSearchViewerUi::attachmentTileOpensTheViewer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // the objectName of what the preview shows when ready
    QTest::newRow("image") << "構成図.png"
                           << "previewImage";
    QTest::newRow("pdf") << "四半期計画.pdf"
                         << "pdfPageImage";
    QTest::newRow("code") << "greet.py"
                          << "textContent";
    QTest::newRow("other") << "backup.zip"
                           << "otherMessage";
}

void TstSearchViewerUi::attachmentTileOpensTheViewer()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    auto view = loadView(QStringLiteral("screens/chat/ChatScreen.qml"), {{"roomId", devTeamRoom}},
                         QSize(1280, 800));
    QVERIFY(view);
    view->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(view.get()));
    auto *state = view->rootObject()->property("viewModel").value<ChatScreenState *>();
    QTRY_VERIFY_WITH_TIMEOUT(state && !state->loading() && state->timeline()->rowCount() > 0,
                             kTimeout);
    QQuickItem *top = view->contentItem();

    // The picture sizes its tile once it arrives; tiles move until then.
    QTRY_VERIFY_WITH_TIMEOUT(findItem(top, "authorizedImage") &&
                                 findItem(top, "authorizedImage")->property("status").toInt() ==
                                     RemoteImage::Ready,
                             kTimeout);
    QQuickItem *tile = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (name.endsWith(".png")) {
                tile = findItem(top, "imageTile");
                return tile != nullptr;
            }
            for (QQuickItem *card : findItems(top, "fileTile"))
                if (textOf(findItem(card, "attachmentName")) == name)
                    tile = card;
            return tile != nullptr;
        }(),
        kTimeout);
    click(view.get(), tile);

    QTRY_VERIFY(findItem(top, "viewerTitle"));
    QCOMPARE(textOf(findItem(top, "viewerTitle")), name);
    QQuickItem *preview = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((preview = findItem(top, shown)) && isShown(preview), kTimeout);
    if (shown != "otherMessage" && shown != "textContent")
        QTRY_COMPARE_WITH_TIMEOUT(preview->property("status").toInt(), 1 /* Ready */, kTimeout);
    if (shown == "textContent")
        QVERIFY(textOf(preview).contains(QStringLiteral("    print(\"こんにちは\")\n")));
    QVERIFY(findItem(top, "viewerSave")->isEnabled());
    QVERIFY(!isShown(findItem(top, "viewerProgress")));
    QVERIFY(!isShown(findItem(top, "viewerError")));
    saveScreenshot(*view, QStringLiteral("attachment_viewer_") + QTest::currentDataTag());

    // The pointer comes over the button before it presses, as a person's does: a press that
    // arrived with no move before it, after a download into an empty cache, now and then did
    // not reach the button under load.
    QQuickItem *back = findItem(top, "viewerBack");
    QVERIFY(back);
    QTest::mouseMove(view.get(), back->mapToScene(back->boundingRect().center()).toPoint());
    QTest::qWait(20);
    click(view.get(), back);
    QTRY_VERIFY(!findItem(top, "viewerTitle"));
}

TAMIRO_TEST_MAIN_GUI(TstSearchViewerUi)
#include "tst_search_viewer_ui.moc"
