// Fetching attachment bytes against the devserver: the bytes of a real upload with the
// stored bearer token, the failures (unknown attachment, no or a wrong token, nobody
// listening, no stored token at all), and fetches that are abandoned (aborted, replaced, or
// their fetcher destroyed) never reporting.

#include "backend_fixture.h"
#include "services/api_client.h"
#include "services/attachment_fetcher.h"
#include "services/mobile_api_service.h"
#include "services/token_storage.h"
#include "redirecting_server.h"
#include "test_main.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

using namespace tamiro;
using namespace tamiro::testing;
using Kind = AttachmentFetcher::Error::Kind;

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Every report of one fetcher, in order.
struct Reports {
    int sent = 0;
    QList<QByteArray> fetched;
    QList<AttachmentFetcher::Error> failed;
    int count() const { return int(fetched.size() + failed.size()); }

    void listen(AttachmentFetcher &fetcher, QObject *context)
    {
        QObject::connect(&fetcher, &AttachmentFetcher::requestSent, context, [this] { ++sent; });
        QObject::connect(&fetcher, &AttachmentFetcher::fetched, context,
                         [this](const QByteArray &bytes) { fetched.append(bytes); });
        QObject::connect(&fetcher, &AttachmentFetcher::failed, context,
                         [this](const AttachmentFetcher::Error &error) { failed.append(error); });
    }
};

std::shared_ptr<TokenStorage> storeWith(std::optional<QString> token)
{
    auto store = std::make_unique<MemorySecureStore>();
    if (token)
        store->values.insert(TokenStorage::tokenKey, *token);
    return std::make_shared<TokenStorage>(std::move(store));
}

} // namespace

class TestAttachmentFetcher : public QObject {
    Q_OBJECT
    std::unique_ptr<devserver::DevServer> m_server;
    QString m_token;
    std::shared_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<MobileApiService> m_service;
    QNetworkAccessManager m_network;
    // The bytes of the uploaded file (every byte value, so nothing is read as text) and where
    // they are fetched from.
    QByteArray m_bytes;
    qint64 m_attachmentId = 0;
    QTemporaryDir m_dir;

    devserver::TestMode &testMode() { return m_server->testMode(); }
    QString attachmentPath(qint64 id) const
    {
        return QStringLiteral("/api/mobile/acme/attachments/%1").arg(id);
    }
    QUrl attachmentUrl(qint64 id) const
    {
        return QUrl(m_service->attachmentUrl(QStringLiteral("acme"), id));
    }

private slots:
    void initTestCase()
    {
        m_server = startDevServer();
        m_token = m_server->issueToken(sato);
        m_tokens = storeWith(m_token);
        m_api = std::make_unique<ApiClient>(settingsFor(*m_server), *m_tokens);
        m_service = std::make_unique<MobileApiService>(*m_api);

        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < 256; ++b)
                m_bytes.append(char(b));
        const QString path = m_dir.filePath(QStringLiteral("資料.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_bytes);
        file.close();
        const ChatMessage sent = await(
            m_service->postMessage(QStringLiteral("acme"), 2, {path}, QString(), std::nullopt));
        QCOMPARE(sent.attachments().size(), 1);
        m_attachmentId = sent.attachments().first().id();
    }
    void init()
    {
        testMode().reset();
        testMode().clearRequests();
    }

    void bytesWithTheToken()
    {
        AttachmentFetcher fetcher(&m_network);
        Reports reports;
        reports.listen(fetcher, this);
        fetcher.fetch(attachmentUrl(m_attachmentId), m_tokens);
        QVERIFY(fetcher.isBusy());
        QTRY_COMPARE(reports.count(), 1);
        QCOMPARE(reports.failed.size(), 0);
        QCOMPARE(reports.fetched.first(), m_bytes);
        QCOMPARE(reports.sent, 1);
        QVERIFY(!fetcher.isBusy());
        const auto requests = testMode().requestsTo(attachmentPath(m_attachmentId), "GET");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("Authorization"), "Bearer " + m_token.toUtf8());
    }

    // An address that redirects to another origin gets no token there: the fetch fails rather
    // than hand the bearer token to whoever the redirect names.
    void aRedirectToAnotherOriginCarriesNoToken()
    {
        RedirectingServer redirecting(attachmentUrl(m_attachmentId));
        QVERIFY(redirecting.listening());
        AttachmentFetcher fetcher(&m_network);
        Reports reports;
        reports.listen(fetcher, this);
        fetcher.fetch(redirecting.url(QStringLiteral("/file")), m_tokens);
        QTRY_COMPARE(reports.count(), 1);
        QCOMPARE(redirecting.requests(), 1);
        for (const auto &request : testMode().requestsTo(attachmentPath(m_attachmentId), "GET"))
            QCOMPARE(request.header("Authorization"), QByteArray());
        QCOMPARE(reports.fetched.size(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("url"); // "" for the uploaded attachment
        // "user": the signed-in user's token; "wrong": one the server does not know; "none":
        // a store without a token; "": public, no token read or sent.
        QTest::addColumn<QString>("token");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<bool>("sent");

        QTest::newRow("unknown attachment")
            << "/api/mobile/acme/attachments/99999999"
            << "user" << Kind::HttpStatus << std::optional<int>(404) << true;
        QTest::newRow("sent without a token")
            << ""
            << "" << Kind::HttpStatus << std::optional<int>(401) << true;
        QTest::newRow("a token the server does not know")
            << ""
            << "wrong" << Kind::HttpStatus << std::optional<int>(401) << true;
        QTest::newRow("no stored token")
            << ""
            << "none" << Kind::NoToken << std::optional<int>() << false;
        QTest::newRow("nobody listening") << "http://127.0.0.1:9/attachments/1"
                                          << "" << Kind::Network << std::optional<int>() << true;
    }
    void failures()
    {
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(Kind, kind);
        QFETCH(std::optional<int>, status);
        QFETCH(bool, sent);

        QUrl target = attachmentUrl(m_attachmentId);
        if (url.startsWith(u'/'))
            target = m_server->origin().resolved(QUrl(url));
        else if (!url.isEmpty())
            target = QUrl(url);
        std::shared_ptr<TokenStorage> tokens;
        if (token == u"user")
            tokens = m_tokens;
        else if (token == u"wrong")
            tokens = storeWith(QStringLiteral("not-a-token"));
        else if (token == u"none")
            tokens = storeWith(std::nullopt);

        AttachmentFetcher fetcher(&m_network);
        Reports reports;
        reports.listen(fetcher, this);
        fetcher.fetch(target, tokens);
        QTRY_COMPARE(reports.count(), 1);
        QCOMPARE(reports.fetched.size(), 0);
        const AttachmentFetcher::Error error = reports.failed.first();
        QCOMPARE(error.kind, kind);
        QCOMPARE(error.status, status);
        QVERIFY(!error.message.isEmpty());
        QVERIFY(!error.message.contains(m_token));
        QCOMPARE(reports.sent, sent ? 1 : 0);
        if (!sent)
            QVERIFY(testMode().requests().isEmpty());
        QVERIFY(!fetcher.isBusy());
    }

    // An aborted fetch says nothing, even when its answer was already on the way; the fetcher
    // serves the next one as usual.
    void abortedFetchReportsNothing()
    {
        testMode().delayPath(attachmentPath(m_attachmentId), std::chrono::milliseconds(300));
        AttachmentFetcher fetcher(&m_network);
        Reports reports;
        reports.listen(fetcher, this);
        fetcher.fetch(attachmentUrl(m_attachmentId), m_tokens);
        QTRY_COMPARE(testMode().requestsTo(attachmentPath(m_attachmentId)).size(), 1);
        fetcher.abort();
        QVERIFY(!fetcher.isBusy());

        // The next fetch is answered after the aborted one would have been.
        fetcher.fetch(attachmentUrl(m_attachmentId), m_tokens);
        QTRY_COMPARE(reports.count(), 1);
        QCOMPARE(reports.fetched.size(), 1);
        QCOMPARE(reports.fetched.first(), m_bytes);
        QCOMPARE(reports.sent, 2);
        QTest::qWait(100);
        QCOMPARE(reports.count(), 1);
    }

    void nextFetchReplacesThePendingOne()
    {
        AttachmentFetcher fetcher(&m_network);
        Reports reports;
        reports.listen(fetcher, this);
        // The first would fail (unknown attachment); only the second is reported.
        fetcher.fetch(attachmentUrl(99999999), m_tokens);
        fetcher.fetch(attachmentUrl(m_attachmentId), m_tokens);
        QCOMPARE(fetcher.url(), attachmentUrl(m_attachmentId));
        QTRY_COMPARE(reports.count(), 1);
        QCOMPARE(reports.failed.size(), 0);
        QCOMPARE(reports.fetched.first(), m_bytes);
    }

    // The owner going away takes its fetcher with it: the request is aborted and nothing
    // reaches the owner's handlers afterwards.
    void destroyedFetcherReportsNothing()
    {
        testMode().delayPath(attachmentPath(m_attachmentId), std::chrono::milliseconds(300));
        auto *owner = new QObject;
        auto *fetcher = new AttachmentFetcher(&m_network, owner);
        int heard = 0;
        connect(fetcher, &AttachmentFetcher::fetched, this, [&heard] { ++heard; });
        connect(fetcher, &AttachmentFetcher::failed, this, [&heard] { ++heard; });
        fetcher->fetch(attachmentUrl(m_attachmentId), m_tokens);
        QTRY_COMPARE(testMode().requestsTo(attachmentPath(m_attachmentId)).size(), 1);
        delete owner;

        // A later fetch of the same delayed file ends after the abandoned one would have.
        AttachmentFetcher later(&m_network);
        Reports reports;
        reports.listen(later, this);
        later.fetch(attachmentUrl(m_attachmentId), m_tokens);
        QTRY_COMPARE(reports.count(), 1);
        QCOMPARE(reports.fetched.size(), 1);
        QCOMPARE(heard, 0);
    }

    void localFilesAreReadAtOnce()
    {
        AttachmentFetcher fetcher(&m_network);
        Reports reports;
        reports.listen(fetcher, this);
        fetcher.fetch(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("資料.bin"))));
        QCOMPARE(reports.fetched.size(), 1);
        QCOMPARE(reports.fetched.first(), m_bytes);

        fetcher.fetch(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.bin"))));
        QCOMPARE(reports.failed.size(), 1);
        QCOMPARE(reports.failed.first().kind, Kind::LocalFile);
        QCOMPARE(reports.sent, 0);
        QVERIFY(testMode().requests().isEmpty());
    }
};

TAMIRO_TEST_MAIN_CORE(TestAttachmentFetcher)
#include "test_attachment_fetcher.moc"
