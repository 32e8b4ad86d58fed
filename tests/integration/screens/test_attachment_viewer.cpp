// The attachment viewer against the devserver: one download per URL (a second opening reads
// the cache), the bearer token only when one is stored, a failed download that leaves nothing
// behind and is tried again, the text preview's limit and its UTF-8 check, pictures and PDFs
// handed over intact, and saving and sharing the downloaded file.

#include "signed_in_container.h"
#include "task_wait.h"
#include "test_main.h"
#include "test_mode.h"

#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "screens/attachment/attachment_viewer_state.h"
#include "services/mobile_api_service.h"
#include "services/token_storage.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::testing;

namespace {

// One file already posted to the server, with what a test needs to check it: url goes to the
// viewer, path selects its requests in the server's log and its injected failures, and bytes is
// what must come back.
struct Upload {
    QString url;
    QString path; // on the server
    QByteArray bytes;
};

QByteArray pngBytes()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor("#2E7D32"));
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded picture exists only in memory until
    // upload() puts it on disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Draws one numbered line per page, so pdfBytes(2) gives a document whose page count can be
// checked after the download.
QByteArray pdfBytes(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // A writer starts out with its first page, so newPage() runs only between pages: for two
        // pages it is called once, when page is 1.
        if (page > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 24));
        // At the writer's default 1200 dots per inch, 24 pt is 400 units, so a box 800 units high
        // holds the line.
        painter.drawText(QRect(0, 0, writer.width(), 800), Qt::AlignCenter,
                         QStringLiteral("資料 %1 ページ").arg(page + 1));
    }
    // Ending the painter makes the writer finish the document. Left to the destructors, that would
    // happen only after the return value had been formed.
    painter.end();
    return bytes;
}

// Shares the file through the desktop: records the URL instead of starting a program.
class ShareSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Found by its name through the meta-object system, so it has to stay a slot that takes one
    // QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// The server, the signed-in container and the uploads are made once and shared by the tests, while
// the cache directory is replaced before each test and each data row. A test that changes the
// server's behaviour relies on init() to undo it for the next one.
class TestAttachmentViewer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init()
    {
        m_server.testMode().reset();
        // Starts the log empty, so the posts from initTestCase() and the downloads of earlier
        // tests don't enter the request counts.
        m_server.testMode().clearRequests();
        // Replacing the pointer deletes the previous directory with its contents. Several tests
        // open m_code, and without a cold cache the later ones would make no request at all.
        m_cache = std::make_unique<QTemporaryDir>();
    }

    void secondOpeningMakesNoRequest();
    void tokenGoesAlongOnlyWhenStored_data();
    void tokenGoesAlongOnlyWhenStored();
    void failedDownloadLeavesNoFileAndIsTriedAgain();
    void textPreview_data();
    void textPreview();
    void picturesAndPdfsArriveIntact_data();
    void picturesAndPdfsArriveIntact();
    void savingWritesTheDownloadedBytes();
    void failedSaveIsANotice();
    void sharingHandsTheFileToTheDesktop();

private:
    // Writes the bytes to a local file, posts a message with that file as its only attachment and
    // builds the download address from the id in the answer. It needs m_c, so the container must
    // be signed in first.
    Upload upload(const QString &name, const QByteArray &bytes)
    {
        const QString local = m_files.filePath(name);
        QFile file(local);
        // A short write counts as a failure too. The helper returns a value, so the QVERIFY
        // macros, which leave with a plain return, can't be used here.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(local));
        file.close();
        auto api = m_c->read(mobileApiProvider);
        const ChatMessage sent =
            await(api->postMessage(QStringLiteral("acme"), 2, {local}, QString(), std::nullopt));
        const qint64 id = sent.attachments().first().id();
        // The path is spelled out by hand next to the URL from the service: id 7 gives
        // /api/mobile/acme/attachments/7.
        return Upload{api->attachmentUrl(QStringLiteral("acme"), id),
                      QStringLiteral("/api/mobile/acme/attachments/%1").arg(id), bytes};
    }
    // Opens the viewer and waits for the download to end.
    std::unique_ptr<AttachmentViewerState> open(const Upload &file, const QString &name,
                                                const QString &kind,
                                                ProviderContainer *container = nullptr)
    {
        // Without a container of its own the viewer uses the signed-in one. The previews directory
        // is the same for all viewers of one test, which is what lets a second viewer find the
        // first one's file.
        auto viewer = std::make_unique<AttachmentViewerState>(
            container ? container : m_c.get(), file.url, name, kind, m_cache->filePath("previews"));
        // Waiting runs the event loop, which the download needs to make progress. On a timeout the
        // failure is recorded and the viewer is still returned.
        if (!QTest::qWaitFor([&] { return !viewer->isLoading(); }, kTimeout))
            QTest::qFail("the download did not end", __FILE__, __LINE__);
        return viewer;
    }
    QStringList cachedFiles() const
    {
        // Hidden and system entries are listed so that a leftover temporary file would be noticed
        // as well. A directory that doesn't exist gives an empty list.
        return QDir(m_cache->filePath("previews"))
            .entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        // The marker keeps a missing file from passing for an empty one and shows up in the
        // comparison's failure message.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    devserver::DevServer m_server;
    // Declared after the server and so destroyed before it.
    std::unique_ptr<ProviderContainer> m_c;
    QTemporaryDir m_files;
    std::unique_ptr<QTemporaryDir> m_cache;
    Upload m_exact, m_over, m_broken, m_code, m_png, m_pdf, m_other;
};

void TestAttachmentViewer::initTestCase()
{
    QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    m_c = signedInContainer(m_server, sato, "acme");
    // Exactly 1 MiB of ASCII, so bytes and characters are equal in number. Newlines at 80, 161,
    // 242 and so on make lines of 80 letters, and the last one, at 1048544, leaves 31 letters
    // behind it.
    QByteArray exact(1048576, 'a');
    for (int i = 80; i < exact.size(); i += 81)
        exact[i] = '\n';
    m_exact = upload("exact.txt", exact);
    m_over = upload("over.txt", exact + "b");
    // The byte 0xFF can't occur in valid UTF-8, so a single bad byte after a readable line has to
    // turn down the whole preview.
    m_broken = upload("broken.txt", QByteArray("読める行\n") + char(0xFF) + "\n");
    m_code = upload("main.cpp", "int main()\n{\n    return 0; // 終わり\n}\n");
    m_png = upload("photo.png", pngBytes());
    m_pdf = upload("report.pdf", pdfBytes(2));
    // The length is given because the data begins with a zero byte, which would otherwise end the
    // string at once. Repeated, it makes 400 bytes.
    m_other = upload("data.bin", QByteArray("\x00\x01\x02\x03", 4).repeated(100));
}

void TestAttachmentViewer::secondOpeningMakesNoRequest()
{
    auto first = open(m_code, "main.cpp", "code");
    QVERIFY(first->isReady());
    QCOMPARE(contents(first->localPath()), m_code.bytes);
    // The first viewer is gone before the second is made, so the second can't take the result from
    // a living one.
    first.reset();

    // Built directly instead of through open(), which would wait for a download and so hide that
    // one had been needed.
    auto second = std::make_unique<AttachmentViewerState>(m_c.get(), m_code.url, "main.cpp", "code",
                                                          m_cache->filePath("previews"));
    // Straight from the cache: ready before any event could deliver an answer.
    QVERIFY(second->isReady());
    QCOMPARE(m_server.testMode().requestsTo(m_code.path, "GET").size(), 1);
    QCOMPARE(cachedFiles().size(), 1);
}

void TestAttachmentViewer::tokenGoesAlongOnlyWhenStored_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored") << true;
    QTest::newRow("none") << false;
}

void TestAttachmentViewer::tokenGoesAlongOnlyWhenStored()
{
    QFETCH(bool, stored);
    QHash<QString, QString> values;
    // The token is issued in both rows, so the rows differ only in whether the store holds it.
    const QString token = m_server.issueToken(sato);
    if (stored)
        values.insert(TokenStorage::tokenKey, token);
    ProviderContainer c({
        deploymentSettingsProvider.overrideWithValue(settingsFor(m_server)),
        tokenStorageProvider.overrideWith([values](Ref) {
            return std::make_shared<TokenStorage>(std::make_unique<MemorySecureStore>(values));
        }),
    });
    auto viewer = open(m_code, "main.cpp", "code", &c);
    const auto requests = m_server.testMode().requestsTo(m_code.path, "GET");
    // Checked before first() is called, which needs a list that isn't empty.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().header("Authorization"),
             stored ? "Bearer " + token.toUtf8() : QByteArray());
    // Without a token the service refuses, and the refusal is shown.
    QCOMPARE(viewer->isReady(), stored);
    QCOMPARE(viewer->error().isEmpty(), stored);
}

void TestAttachmentViewer::failedDownloadLeavesNoFileAndIsTriedAgain()
{
    m_server.testMode().failPath(m_png.path, 500);
    auto failed = open(m_png, "photo.png", "image");
    QVERIFY(!failed->isReady());
    QVERIFY(!failed->error().isEmpty());
    QCOMPARE(failed->localFile(), QUrl());
    // Neither a finished file nor a partial one may remain, or the next opening could take it for
    // a cached download.
    QCOMPARE(cachedFiles(), QStringList());
    failed.reset();

    // Lifts the failure for this path only and keeps the request log, so the count below covers
    // both attempts.
    m_server.testMode().clearPath(m_png.path);
    auto again = open(m_png, "photo.png", "image");
    QVERIFY(again->isReady());
    QCOMPARE(contents(again->localPath()), m_png.bytes);
    // One request failed and one succeeded. A remembered failure would leave the count at 1, and a
    // retry by the first viewer itself would raise it.
    QCOMPARE(m_server.testMode().requestsTo(m_png.path, "GET").size(), 2);
}

void TestAttachmentViewer::textPreview_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("textSize");
    QTest::addColumn<QString>("message");
    QTest::newRow("exactly 1 MiB") << "exact"
                                   << "text" << 1048576 << "";
    // A size of 0 means that no part of the text is shown. 1048576 and 1048577 bytes both come to
    // 1024 whole KB, so the number in the message doesn't tell them apart.
    QTest::newRow("one byte more")
        << "over"
        << "text" << 0 << "ファイル が 大きすぎます ( 1024 KB ) 。\n外部アプリで 開いてください。";
    QTest::newRow("invalid UTF-8") << "broken"
                                   << "text" << 0 << "読み込み 失敗: ";
    // The size counts UTF-16 units, not bytes: the three Japanese characters take nine bytes, so
    // 42 bytes become 36 units. m_code is already filled, as initTestCase() runs before the data
    // functions.
    QTest::newRow("source code as plain text")
        << "code"
        << "code" << int(QString::fromUtf8(m_code.bytes).size()) << "";
}

void TestAttachmentViewer::textPreview()
{
    QFETCH(QString, which);
    QFETCH(QString, kind);
    QFETCH(int, textSize);
    QFETCH(QString, message);
    const Upload &file = which == "exact"  ? m_exact
                         : which == "over" ? m_over
                         : which == "code" ? m_code
                                           : m_broken;
    auto viewer = open(file, which + ".txt", kind);
    QCOMPARE(viewer->previewKind(), QStringLiteral("text"));
    // The text is loaded in a step of its own, and open() has waited only for the download.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->isTextLoading(), kTimeout);
    QCOMPARE(viewer->text().size(), textSize);
    if (textSize > 0)
        QCOMPARE(viewer->text(), QString::fromUtf8(file.bytes));
    // Every string starts with an empty prefix, so the rows without a message need an exact
    // comparison.
    if (message.isEmpty())
        QCOMPARE(viewer->textMessage(), QString());
    else
        QVERIFY2(viewer->textMessage().startsWith(message), qPrintable(viewer->textMessage()));
    // The row gives only the prefix, so this makes sure that a reason follows it.
    if (which == "broken")
        QVERIFY(viewer->textMessage().size() > message.size());
}

void TestAttachmentViewer::picturesAndPdfsArriveIntact_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("image") << "image";
    QTest::newRow("pdf") << "pdf";
}

void TestAttachmentViewer::picturesAndPdfsArriveIntact()
{
    QFETCH(QString, kind);
    if (kind == "image") {
        auto viewer = open(m_png, "photo.png", kind);
        QCOMPARE(viewer->previewKind(), kind);
        // An unreadable picture would load as a null image of size 0 x 0, so the size also proves
        // that the file can be decoded.
        QCOMPARE(QImage(viewer->localPath()).size(), QSize(64, 48));
        QCOMPARE(viewer->imageErrorText(), QString());
        return;
    }
    auto viewer = open(m_pdf, "report.pdf", kind);
    QCOMPARE(viewer->previewKind(), kind);
    QPdfDocument document;
    QCOMPARE(document.load(viewer->localPath()), QPdfDocument::Error::None);
    QCOMPARE(document.pageCount(), 2);
}

void TestAttachmentViewer::savingWritesTheDownloadedBytes()
{
    auto viewer = open(m_pdf, "report.pdf", "pdf");
    QTemporaryDir target;
    const QString path = target.filePath("保存.pdf");
    // The target exists beforehand, so saving has to replace a file and not merely create one.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file that is replaced");
    old.close();
    QSignalSpy notice(viewer.get(), &AttachmentViewerState::notice);
    viewer->saveTo(QUrl::fromLocalFile(path));
    // Nothing is awaited after saveTo(), so both the file and the notice must be there when it
    // returns.
    QCOMPARE(contents(path), m_pdf.bytes);
    QCOMPARE(notice.size(), 1);
    QCOMPARE(notice.first().first().toString(), QStringLiteral("保存しました: ") + path);
}

void TestAttachmentViewer::failedSaveIsANotice()
{
    auto viewer = open(m_other, "data.bin", "archive");
    QCOMPARE(viewer->previewKind(), QStringLiteral("other"));
    QTemporaryDir target;
    // A directory stands where the file should go.
    QVERIFY(QDir(target.path()).mkdir("taken"));
    QSignalSpy notice(viewer.get(), &AttachmentViewerState::notice);
    viewer->saveTo(QUrl::fromLocalFile(target.filePath("taken")));
    QCOMPARE(notice.size(), 1);
    const QString text = notice.first().first().toString();
    // The prefix is 10 characters long, so a longer text means that a reason follows it.
    QVERIFY2(text.startsWith(QStringLiteral("ダウンロード失敗: ")) && text.size() > 10,
             qPrintable(text));
}

void TestAttachmentViewer::sharingHandsTheFileToTheDesktop()
{
    ShareSink sink;
    // From here on file URLs go to the sink's slot, so share() starts no program on the machine
    // that runs the tests.
    QDesktopServices::setUrlHandler("file", &sink, "open");
    auto viewer = open(m_other, "data.bin", "other");
    viewer->share();
    // Removed before the comparisons, because a failing one leaves the function and would skip the
    // removal.
    QDesktopServices::unsetUrlHandler("file");
    // Comparing whole lists also proves that the file was handed over exactly once.
    QCOMPARE(sink.opened, QList<QUrl>{viewer->localFile()});
    QCOMPARE(contents(sink.opened.first().toLocalFile()), m_other.bytes);
}

TAMIRO_TEST_MAIN_GUI(TestAttachmentViewer)
#include "test_attachment_viewer.moc"
