// Opens a 50-page PDF attachment in the viewer (offscreen) and scrolls to its last page.

#include "signed_in_container.h"
#include "task_wait.h"

#include "providers/app_scope.h"
#include "providers/service_providers.h"
#include "services/mobile_api_service.h"
#include "tamiro_app.h"

#include "resident_memory.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace tamiro;
using namespace tamiro::testing;

namespace {

// Writes the PDF into memory, with 40 lines of text on each page. Coordinates are the writer's
// device units: the last line of a page is at 300 + 39 * 320 = 12780.
QByteArray pdfBytes(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The painter starts on a first page of its own, so 50 pages need 49 calls of newPage();
        // one more would leave the first page blank.
        if (page > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 14));
        for (int line = 0; line < 40; ++line)
            painter.drawText(200, 300 + line * 320,
                             QStringLiteral("%1 ページ %2 行目: 四半期計画の資料です。")
                                 .arg(page + 1)
                                 .arg(line + 1));
    }
    // Ending the painter writes out the rest of the document; until then `bytes` holds an
    // incomplete PDF.
    painter.end();
    return bytes;
}

// Searches depth first through the visual children and gives the first match, or null when there
// is none or `root` is null. Visual children include items made by views, whose QObject parent may
// be elsewhere.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// Looks only at the first page image found in the tree; with no such image yet, the answer is
// false.
bool pageDrawn(QQuickView &view)
{
    QQuickItem *page = findItem(view.contentItem(), QStringLiteral("pdfPageImage"));
    return page && page->property("status").toInt() == 1; // Image.Ready
}

// Opens the viewer and gives the milliseconds until its first page was drawn.
qint64 openAndDraw(QQuickView &view, const QString &url)
{
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(view.rootObject(), "open", Q_ARG(QVariant, url));
    // Waits up to 20 seconds while events keep running; -1 stands for a first page that never
    // became ready.
    if (!QTest::qWaitFor([&] { return pageDrawn(view); }, 20000))
        return -1;
    // A ready image is not on screen yet, so one more frame is requested and awaited. The spy
    // exists before update() so that it cannot miss the swap. If none comes within 2 seconds, that
    // wait is part of the time returned.
    QSignalSpy swapped(&view, &QQuickWindow::frameSwapped);
    view.update();
    swapped.wait(2000);
    return timer.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication, which loads the platform plugin when constructed. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // An empty cache directory for each run keeps files cached by earlier runs from shortening the
    // first opening.
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    QApplication app(argc, argv);
    tamiro::applyApplicationSettings();

    auto server = startDevServer();
    auto c = signedInContainer(*server, sato, "acme");
    // Set before the QML is loaded. AppScope gets a plain pointer, so it is cleared at the end,
    // before `c` is destroyed.
    AppScope::setContainer(c.get());
    const QString pdfPath = dir.filePath("plan.pdf");
    QFile pdf(pdfPath);
    pdf.open(QIODevice::WriteOnly);
    pdf.write(pdfBytes(50));
    pdf.close();
    auto api = c->read(mobileApiProvider);
    // Posting the file as a message gives it an attachment id. The id goes into `url`, which the
    // viewer opens, and into `path`, by which the server's requests are counted.
    const ChatMessage sent = await(api->postMessage("acme", 2, {pdfPath}, QString(), std::nullopt));
    const qint64 id = sent.attachments().first().id();
    const QString url = api->attachmentUrl("acme", id);
    const QString path = QStringLiteral("/api/mobile/acme/attachments/%1").arg(id);

    const QString host = dir.filePath("Host.qml");
    QFile qml(host);
    qml.open(QIODevice::WriteOnly);
    // A small root item whose open() and close() are called by name from C++. close() acts on the
    // viewer that open() stored, so open() has to come first.
    qml.write(
        "import QtQuick\n"
        "import \"qrc:/qt/qml/Tamiro/screens/attachment/attachment_viewer.js\" as Viewer\n"
        "Item { id: host\n  property var viewer\n"
        "  function open(url) { viewer = Viewer.openViewer(host, \"plan.pdf\", \"pdf\", url) }\n"
        "  function close() { viewer.close() } }\n");
    qml.close();
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    view.setSource(QUrl::fromLocalFile(host));
    view.show();
    QTest::qWaitForWindowExposed(&view);

    const qint64 first = openAndDraw(view, url);
    std::printf("first page drawn (download + render): %lld ms\n", static_cast<long long>(first));

    // Null when the list is not found; the scrolling is then skipped and the figures show next to
    // no growth.
    auto *pages = qobject_cast<QQuickItem *>(findItem(view.contentItem(), "pdfPages"));
    const double before = bench::residentMegabytes();
    double peak = before;
    // Scrolls in steps of 400 px instead of jumping to the end, so the pages in between are loaded
    // too. Each step allows up to 2 seconds for a page image to be ready, and memory is sampled
    // after each to catch the peak.
    while (pages && !pages->property("atYEnd").toBool()) {
        pages->setProperty("contentY", pages->property("contentY").toReal() + 400);
        QTest::qWaitFor([&] { return pageDrawn(view); }, 2000);
        QTest::qWait(5);
        peak = std::max(peak, bench::residentMegabytes());
    }
    // Carries out deletions still queued by deleteLater(), so the final figure does not count
    // objects that are already on their way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::printf("memory growth while scrolling to page 50: peak %+.0f MB, at the end %+.0f MB\n",
                peak - before, bench::residentMegabytes() - before);

    QMetaObject::invokeMethod(view.rootObject(), "close");
    // Lets the closed viewer leave the item tree; a page image left from it would make pageDrawn()
    // true too early.
    QTest::qWait(50);
    const qint64 second = openAndDraw(view, url);
    // The count covers both openings: 1 means that the second one showed the file without
    // requesting it again.
    std::printf("second opening, first page drawn: %lld ms; requests for the file: %lld\n",
                static_cast<long long>(second),
                static_cast<long long>(server->testMode().requestsTo(path, "GET").size()));
    AppScope::setContainer(nullptr);
    return 0;
}
