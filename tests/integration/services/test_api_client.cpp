/*
 * Drives ApiClient over real HTTP and checks the requests it sends, the ApiError it throws, the
 * line it logs and the calls to its unauthorized hook. The devserver is shared by the tests, while
 * init() builds a new in-memory store, token storage and client for each one. failureOf() runs a
 * call to its end and turns a thrown ApiError into a value, after which the tests look at the
 * requests the devserver recorded. Situations that need another peer, such as a plain text body, a
 * refused connection or a redirect, use a local ApiClient with a different origin on the same
 * token storage.
 */
#include "backend_fixture.h"
#include "services/api_client.h"
#include "services/log.h"
#include "services/token_storage.h"
#include "redirecting_server.h"
#include "test_main.h"

#include <QCoroTask>
#include <QTcpServer>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace tamiro;
using namespace tamiro::testing;

namespace {

// Takes a callable rather than a task, so that an error thrown while the task is being created is
// caught too. A successful call gives nullopt, and an exception of another type passes through to
// the test.
template <class F> std::optional<ApiError> failureOf(F &&call)
{
    try {
        await(call());
    } catch (const ApiError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestApiClient : public QObject {
    Q_OBJECT
    std::unique_ptr<devserver::DevServer> m_server;
    // Points into the store owned by m_tokens and is valid until init() replaces that. Tests use
    // it to plant or read a token without going through TokenStorage.
    MemorySecureStore *m_store = nullptr;
    // Declared before m_api, which is given a reference to it, so that the client is destroyed
    // first.
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<ApiClient> m_api;
    int m_unauthorized = 0;

    devserver::TestMode &testMode() { return m_server->testMode(); }
    QString url(const QString &path) const { return m_server->origin().toString() + path; }

private slots:
    void initTestCase() { m_server = startDevServer(); }

    void init()
    {
        testMode().reset();
        testMode().clearRequests();
        auto store = std::make_unique<MemorySecureStore>();
        // The pointer has to be taken before the move on the next line empties `store`.
        m_store = store.get();
        m_tokens = std::make_unique<TokenStorage>(std::move(store));
        m_unauthorized = 0;
        m_api = std::make_unique<ApiClient>(settingsFor(*m_server), *m_tokens,
                                            [this] { ++m_unauthorized; });
    }

    void defaultHeadersAndBearer_data()
    {
        QTest::addColumn<QString>("stored"); // null: nothing stored
        QTest::addColumn<QByteArray>("authorization");
        // A null string stores nothing, while the next row stores an empty token. Both must send
        // no bearer header, and isNull() in the test is what keeps the two cases apart.
        QTest::newRow("no token") << QString() << QByteArray();
        QTest::newRow("empty token") << QStringLiteral("") << QByteArray();
        QTest::newRow("token") << QStringLiteral("t0k3n") << QByteArray("Bearer t0k3n");
    }
    void defaultHeadersAndBearer()
    {
        QFETCH(QString, stored);
        QFETCH(QByteArray, authorization);
        if (!stored.isNull())
            m_store->values.insert(TokenStorage::tokenKey, stored);
        // The outcome is dropped because only the headers of the recorded request matter here.
        failureOf([&] { return m_api->get(QStringLiteral("/api/mobile/auth/me")); });
        const auto requests = testMode().requestsTo(QStringLiteral("/api/mobile/auth/me"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("Accept"), QByteArray("application/json"));
        // Expected as it stands on every platform the test runs on, Linux included.
        QCOMPARE(requests.first().header("X-Client-Platform"), QByteArray("windows"));
        QCOMPARE(requests.first().header("Authorization"), authorization);
    }

    void tokenIsReadForEveryRequest()
    {
        const QString path = QStringLiteral("/api/mobile/auth/me");
        // Three requests by one client: before a token is written, with it, and after it is
        // cleared. A client that kept the token it first read would fail the second or third
        // comparison.
        failureOf([&] { return m_api->get(path); });
        const QString token = m_server->issueToken(sato);
        await(m_tokens->writeToken(token));
        // Not wrapped in failureOf(): this request has to succeed, which is why the token is one
        // the server issued.
        await(m_api->get(path));
        await(m_tokens->clear());
        failureOf([&] { return m_api->get(path); });
        const auto requests = testMode().requestsTo(path);
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(0).header("Authorization"), QByteArray());
        QCOMPARE(requests.at(1).header("Authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(requests.at(2).header("Authorization"), QByteArray());
    }

    void jsonErrorBodyIsLoggedWhole()
    {
        testMode().failPath(QStringLiteral("/api/mobile/dnd"), 422, {},
                            QStringLiteral("入力が不正です"));
        LogCapture log;
        const auto error = failureOf([&] {
            return m_api->post(QStringLiteral("/api/mobile/dnd"), QJsonObject{{"minutes", 5}});
        });
        // Returns before the dereferences below if the call did not fail.
        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::BadResponse);
        QCOMPARE(error->status(), 422);
        QCOMPARE(error->response()->object().value("message").toString(),
                 QStringLiteral("入力が不正です"));
        // The text of the error gives the status only; the server's own message is found in the
        // response and in the log line.
        QCOMPARE(QString::fromUtf8(error->what()),
                 QStringLiteral("ApiError [bad response]: The request returned an invalid status "
                                "code of 422 (client error)."));
        QCOMPARE(log.linesWithTag(QStringLiteral("API")),
                 QStringList{QStringLiteral("[API] POST ") + url("/api/mobile/dnd") +
                             QStringLiteral(" → 422 {\"message\":\"入力が不正です\"}")});
        // A 422 is a client error but not a missing sign-in, so the hook stays quiet.
        QCOMPARE(m_unauthorized, 0);
    }

    void longTextBodyIsCutTo300Characters()
    {
        // ASCII only, so 1000 bytes are also 1000 characters. The Content-Length written out in
        // the header below has to change together with this size.
        const QByteArray body(1000, 'x');
        CannedHttpServer canned("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n"
                                "Content-Length: 1000\r\nConnection: close\r\n\r\n" +
                                body);
        ApiClient api(DeploymentSettings::fromBuild().withOrigin(canned.origin()), *m_tokens);
        LogCapture log;
        const auto error = failureOf([&] {
            return api.get(QStringLiteral("/api/mobile/x"), QVariantMap{{"q", "a b+c"}});
        });
        QVERIFY(error);
        QCOMPARE(error->status(), 500);
        // The cut applies to the log line alone; the error keeps the full body.
        QCOMPARE(error->response()->data.toString().size(), 1000);
        // In the query a space is written as "+", so a real plus must become %2B or it would be
        // read back as a space: "a b+c" turns into "a+b%2Bc".
        QCOMPARE(log.linesWithTag(QStringLiteral("API")),
                 QStringList{QStringLiteral("[API] GET ") + canned.origin().toString() +
                             QStringLiteral("/api/mobile/x?q=a+b%2Bc → 500 ") + QString(300, 'x')});
    }

    void connectionRefused()
    {
        // Listening for a moment yields a port that was free; once closed, nobody answers there
        // and the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        ApiClient api(DeploymentSettings::fromBuild().withOrigin(origin), *m_tokens,
                      [this] { ++m_unauthorized; });
        LogCapture log;
        const auto error = failureOf([&] { return api.get(QStringLiteral("/api/mobile/x")); });
        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::ConnectionError);
        // No answer arrived, so there is no status. The log line shows "null" in its place,
        // followed by a space and an empty body.
        QCOMPARE(error->status(), std::nullopt);
        QVERIFY(QString::fromUtf8(error->what())
                    .startsWith(QStringLiteral("ApiError [connection error]: The connection "
                                               "errored: ")));
        QVERIFY(QString::fromUtf8(error->what()).contains(QStringLiteral("\nError: ")));
        QCOMPARE(log.linesWithTag(QStringLiteral("API")),
                 QStringList{QStringLiteral("[API] GET ") + origin.toString() +
                             QStringLiteral("/api/mobile/x → null ")});
        QCOMPARE(m_unauthorized, 0);
    }

    // The bearer token is for the service's origin only: a redirect elsewhere must not carry it.
    void aRedirectToAnotherOriginCarriesNoToken()
    {
        // A token has to be stored, or the check below would pass without proving anything.
        m_store->values.insert(TokenStorage::tokenKey, QStringLiteral("t0k3n"));
        RedirectingServer redirecting(url(QStringLiteral("/api/mobile/auth/me")));
        QVERIFY(redirecting.listening());
        ApiClient api(DeploymentSettings::fromBuild().withOrigin(redirecting.url(QString())),
                      *m_tokens, [this] { ++m_unauthorized; });
        failureOf([&] { return api.get(QStringLiteral("/api/mobile/auth/me")); });
        // Shows that the client did reach the redirecting server, so the redirect was really
        // offered.
        QCOMPARE(redirecting.requests(), 1);
        // The loop may find no request at all: not following the redirect is as good as following
        // it without the token.
        for (const auto &request : testMode().requestsTo(QStringLiteral("/api/mobile/auth/me")))
            QCOMPARE(request.header("Authorization"), QByteArray());
    }

    void everyUnauthorizedAnswerCallsTheHook()
    {
        m_store->values.insert(TokenStorage::tokenKey, QStringLiteral("revoked"));
        // Two rounds, because the hook must run for each 401 and not just for the first.
        for (int i = 1; i <= 2; ++i) {
            const auto error =
                failureOf([&] { return m_api->get(QStringLiteral("/api/mobile/auth/me")); });
            QVERIFY(error);
            QCOMPARE(error->status(), 401);
            QCOMPARE(m_unauthorized, i);
        }
        // The hook only reacts; the stored token is untouched.
        QCOMPARE(m_store->values.value(TokenStorage::tokenKey), QStringLiteral("revoked"));
    }

    void receiveTimeout()
    {
        // The first limit is for connecting, the second for receiving. The answer is held back for
        // 3 s, so the 300 ms receive limit runs out first.
        m_api->setTimeouts(std::chrono::seconds(15), std::chrono::milliseconds(300));
        testMode().delayPath(QStringLiteral("/api/mobile/auth/me"), std::chrono::seconds(3));
        LogCapture log;
        const auto error =
            failureOf([&] { return m_api->get(QStringLiteral("/api/mobile/auth/me")); });
        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::ReceiveTimeout);
        QVERIFY(QString::fromUtf8(error->what())
                    .startsWith(QStringLiteral("ApiError [receive timeout]: ")));
        QVERIFY(QString::fromUtf8(error->what()).contains(QStringLiteral("300 ms")));
        QCOMPARE(log.linesWithTag(QStringLiteral("API")),
                 QStringList{QStringLiteral("[API] GET ") + url("/api/mobile/auth/me") +
                             QStringLiteral(" → null ")});
    }

    void connectTimeout()
    {
#ifdef Q_OS_LINUX
        // A listener whose accept queue is full drops further connection attempts, so the
        // connection is never made.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which lets the system choose a free one; getsockname() below reads it
        // back.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        // Even with a backlog of 0 Linux queues a connection, so several fillers are needed to
        // make sure the queue is full.
        QVERIFY(::listen(listener, 0) == 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        QList<int> fillers;
        // The fillers are non-blocking, since a blocking connect() would hang once the queue is
        // full. Their results are ignored, and the sockets stay open to keep the queue occupied.
        for (int i = 0; i < 4; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
            fillers.append(filler);
        }
        // Leaves the fillers time to take their places before the client tries to connect.
        QTest::qWait(200);
        const QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port)));
        ApiClient api(DeploymentSettings::fromBuild().withOrigin(origin), *m_tokens);
        // The connect limit is far below the receive limit, so the kind of error tells which of
        // the two ran out.
        api.setTimeouts(std::chrono::milliseconds(500), std::chrono::seconds(30));
        const auto error = failureOf([&] { return api.get(QStringLiteral("/api/mobile/x")); });
        // Closed before the checks, because a failing QVERIFY returns from the function and would
        // leave the descriptors open.
        for (int fd : fillers)
            ::close(fd);
        ::close(listener);
        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::ConnectionTimeout);
        QVERIFY(QString::fromUtf8(error->what())
                    .startsWith(QStringLiteral("ApiError [connection timeout]: ")));
#else
        QSKIP("needs Linux accept-queue behaviour");
#endif
    }

    void cancelledRequest()
    {
        testMode().delayPath(QStringLiteral("/api/mobile/auth/me"), std::chrono::seconds(3));
        // The request holds only a pointer to the token, so the token must outlive the call;
        // failureOf() returns after the request has ended.
        CancelToken token;
        ApiRequest request;
        request.path = QStringLiteral("/api/mobile/auth/me");
        request.cancelToken = &token;
        // Fires inside the nested event loop of await(), 100 ms into an answer delayed by 3 s.
        QTimer::singleShot(100, &token, &CancelToken::cancel);
        const auto error = failureOf([&] { return m_api->send(request); });
        QVERIFY(error);
        QCOMPARE(error->kind(), ApiError::Kind::Cancelled);
    }

    // Closing the client (or destroying it) ends the requests still waiting for an answer at
    // once, as cancelled, and the client takes no new ones; the answer to come is not awaited.
    void closingEndsRequestsInFlight_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("closed") << false;
        QTest::newRow("destroyed") << true;
    }
    void closingEndsRequestsInFlight()
    {
        QFETCH(bool, destroy);
        const QString path = QStringLiteral("/api/mobile/auth/me");
        // Long enough that no answer comes during the test, so the requests cannot end by being
        // answered.
        testMode().delayPath(path, std::chrono::minutes(10));
        struct Outcome {
            bool done = false;
            std::optional<ApiError::Kind> kind;
        };
        // Captures nothing and takes its arguments by value: they are kept in the coroutine,
        // whereas captures would belong to the lambda object. The shared outcome also stays valid
        // if the test returns early.
        const auto run = [](QCoro::Task<ApiResponse> task,
                            std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (const ApiError &error) {
                outcome->kind = error.kind();
            }
            // Reached after a success as well. `kind` is then still empty, and the
            // value_or(Unknown) below makes the comparison with Cancelled fail.
            outcome->done = true;
        };
        auto first = std::make_shared<Outcome>();
        auto second = std::make_shared<Outcome>();
        run(m_api->get(path), first);
        run(m_api->get(path), second);
        // Both requests must have reached the server before the client is closed, or they would
        // not yet be waiting for an answer.
        QTRY_COMPARE_WITH_TIMEOUT(testMode().requestsTo(path).size(), 2, kTimeout);
        QVERIFY(!first->done && !second->done);

        if (destroy)
            m_api.reset();
        else
            m_api->close();
        // Checked without running the event loop: both calls must have ended by the time close()
        // or the destructor returns.
        QVERIFY(first->done);
        QCOMPARE(first->kind.value_or(ApiError::Kind::Unknown), ApiError::Kind::Cancelled);
        QVERIFY(second->done);
        QCOMPARE(second->kind.value_or(ApiError::Kind::Unknown), ApiError::Kind::Cancelled);
        if (destroy)
            return;

        QVERIFY(m_api->isClosed());
        // With the delay lifted, a request sent by mistake would be answered at once instead of
        // hanging.
        testMode().clearPath(path);
        const auto later = failureOf([&] { return m_api->get(path); });
        QVERIFY(later);
        QCOMPARE(later->kind(), ApiError::Kind::Cancelled);
        // Still the two from before: the closed client refused the call without contacting the
        // server.
        QCOMPARE(testMode().requestsTo(path).size(), 2);
    }

    void bodiesAreSentAsAskedFor()
    {
        m_store->values.insert(TokenStorage::tokenKey, m_server->issueToken(sato));
        // A DELETE without data carries no body; with data a JSON one.
        failureOf(
            [&] { return m_api->deleteRequest(QStringLiteral("/api/mobile/push/unregister")); });
        // Whether the server accepts these calls is of no interest; the test looks at the bodies
        // it recorded, in the order they were sent.
        failureOf([&] {
            return m_api->deleteRequest(QStringLiteral("/api/mobile/push/unregister"),
                                        QJsonObject{{"token", "abc"}});
        });
        auto requests = testMode().requestsTo(QStringLiteral("/api/mobile/push/unregister"));
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).body, QByteArray());
        QCOMPARE(requests.at(1).body, QByteArray("{\"token\":\"abc\"}"));
        QCOMPARE(requests.at(1).header("Content-Type"), QByteArray("application/json"));

        ApiRequest form;
        form.method = "POST";
        form.path = QStringLiteral("/api/mobile/broadcasting/auth");
        // The fields must arrive in the order given here; the dots, hyphen and underscores need no
        // escaping in a form body.
        form.body = FormUrlEncoded{{{"socket_id", "1.2"}, {"channel_name", "private-room.1"}}};
        failureOf([&] { return m_api->send(form); });
        requests = testMode().requestsTo(QStringLiteral("/api/mobile/broadcasting/auth"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().body, QByteArray("socket_id=1.2&channel_name=private-room.1"));
        QCOMPARE(requests.first().header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded"));
    }

    void orderedJsonKeepsOrderAndEscapes()
    {
        // The keys are deliberately not in alphabetical order: QJsonObject would sort them to a,
        // m, z. The quotes and the line break in the first value must come out escaped, the number
        // and the boolean without quotes.
        const OrderedJsonObject body{{{"z", "\"quoted\"\n"}, {"a", 1}, {"m", true}}};
        QCOMPARE(body.toJson(), QByteArray("{\"z\":\"\\\"quoted\\\"\\n\",\"a\":1,\"m\":true}"));
    }
};

TAMIRO_TEST_MAIN_CORE(TestApiClient)
#include "test_api_client.moc"
