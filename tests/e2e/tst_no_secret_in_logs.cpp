// No secret in any log. A whole session under X, with every log kept: tamiro-devserver with
// "--verbose" (its stdout and stderr), `tamiro` (its output, into which the sign-in window's
// diagnostics go) and every file either writes below the client's home (settings, caches, the
// sign-in window's browser profile). The session: the real sign-in window, the first tenant,
// a group opened from the sidebar, a message typed and sent, a webhook issued with the
// client's own token and a post through it that the open conversation receives. Afterwards the
// real secrets of that session are read from the devserver's record of the requests it got
// (the code exchange, the bearer token the client sent) and the webhook's creation answer; none
// of them may appear anywhere.

#include "e2e_session.h"
#include "test_main.h"
#include "x11_support.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <algorithm>

using namespace tamiro::test;

namespace {

constexpr QRgb kUnreadPill = 0xffdc2626;
constexpr uint32_t kReturnKey = 0xff0d;
const QString kDevTeamMessages = QStringLiteral("/api/mobile/acme/rooms/2/messages");

struct HttpAnswer {
    int status = 0;
    QJsonObject json;
};

HttpAnswer request(QNetworkAccessManager &http, const QByteArray &method, const QUrl &url,
                   const QString &token = {}, const QJsonObject &body = {})
{
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setRawHeader("Accept", "application/json");
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    const QByteArray payload =
        method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    std::unique_ptr<QNetworkReply> reply(http.sendCustomRequest(req, method, payload));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 30000))
        return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll()).object()};
}

// What the devserver recorded of the requests to `path` (test mode).
QJsonArray recordedRequests(QNetworkAccessManager &http, const QString &origin, const QString &path)
{
    QUrl url(origin + QStringLiteral("/__test/requests"));
    url.setQuery(QUrlQuery{{QStringLiteral("path"), path}});
    return request(http, "GET", url).json.value(QStringLiteral("requests")).toArray();
}

using Named = QList<QPair<QString, QString>>;

// "<secret> in <log>" for every log that holds a secret, as written or as it would stand in a
// URL.
QStringList whereFound(const Named &secrets, const QList<QPair<QString, QByteArray>> &logs)
{
    QStringList found;
    for (const auto &[secretName, value] : secrets) {
        const QList<QByteArray> forms{value.toUtf8(), QUrl::toPercentEncoding(value)};
        for (const auto &[logName, content] : logs) {
            if (std::any_of(forms.cbegin(), forms.cend(),
                            [&content](const QByteArray &form) { return content.contains(form); }))
                found << secretName + QStringLiteral(" in ") + logName;
        }
    }
    return found;
}

} // namespace

class NoSecretInLogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void aWholeSessionLogsNoSecret();

private:
    std::unique_ptr<E2eSession> m_session;
};

void NoSecretInLogsTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run -a -s '-screen 0 1600x1000x24')");
}

void NoSecretInLogsTest::cleanup()
{
    m_session.reset();
}

void NoSecretInLogsTest::aWholeSessionLogsNoSecret()
{
    X11 x;
    QVERIFY(x.isValid());
    m_session = std::make_unique<E2eSession>();
    QVERIFY(m_session->isValid());
    QNetworkAccessManager http;

    const QString origin =
        m_session->startServer({QStringLiteral("--test-mode"), QStringLiteral("--verbose")});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_session->startClient(origin, {}));
    const xcb_window_t window = m_session->signInToRooms(x, origin);
    if (QTest::currentTestFailed())
        return;

    // 開発チーム, the first group in the sidebar, has unread messages: its row is the first
    // with an unread pill below the search field.
    const int listTop = 160;
    std::optional<Run> pill;
    QTRY_VERIFY_WITH_TIMEOUT(
        (pill = findRun(x.grab(window).copy(0, listTop, 260, 600), kUnreadPill, 8, 40)), 30000);
    x.click(window, QPoint(100, listTop + pill->start.y() + 8));
    QTRY_VERIFY_WITH_TIMEOUT(m_session->sawLine(QStringLiteral("[main] location /rooms/2")), 30000);

    // A message typed into the composer (typing notices go out) and sent with Enter.
    const QRect frame = x.geometry(window);
    QTest::qWait(1000);
    x.click(window, QPoint(260 + (frame.width() - 260) / 2, frame.height() - 80));
    x.type(QStringLiteral("no secrets here 42"));
    QVERIFY(x.key(kReturnKey));
    // The post as the devserver got it, with the bearer token the client used.
    const auto sentMessage = [&] {
        for (const QJsonValue &recorded : recordedRequests(http, origin, kDevTeamMessages)) {
            const QJsonObject r = recorded.toObject();
            if (r.value(QStringLiteral("method")).toString() == QLatin1String("POST") &&
                r.value(QStringLiteral("body"))
                    .toString()
                    .contains(QStringLiteral("no secrets here 42")))
                return r;
        }
        return QJsonObject();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!sentMessage().isEmpty(), 30000);
    const QString authorization = sentMessage()
                                      .value(QStringLiteral("headers"))
                                      .toObject()
                                      .value(QStringLiteral("authorization"))
                                      .toString();
    QVERIFY(authorization.startsWith(QStringLiteral("Bearer ")));
    const QString token = authorization.mid(7);

    // A webhook issued with that token, and a post through it into the open conversation.
    const HttpAnswer issued =
        request(http, "POST", QUrl(origin + QStringLiteral("/api/mobile/acme/rooms/2/webhooks")),
                token, {{QStringLiteral("name"), QStringLiteral("Leak check")}});
    QCOMPARE(issued.status, 201);
    const QUrl hookUrl(issued.json.value(QStringLiteral("webhook"))
                           .toObject()
                           .value(QStringLiteral("url"))
                           .toString());
    QVERIFY2(hookUrl.path().startsWith(QStringLiteral("/hooks/")), qPrintable(hookUrl.path()));
    const QString hookToken = hookUrl.path().mid(7);
    const HttpAnswer hooked =
        request(http, "POST", hookUrl, {}, {{QStringLiteral("text"), QStringLiteral("hook")}});
    QCOMPARE(hooked.status, 200);
    // The open conversation gets it over the realtime channel, shows it and marks it read.
    const qint64 hookMessage = hooked.json.value(QStringLiteral("message_id")).toInteger();
    QVERIFY(hookMessage > 0);
    const auto markedRead = [&] {
        for (const QJsonValue &recorded :
             recordedRequests(http, origin, QStringLiteral("/api/mobile/acme/rooms/2/read"))) {
            const QJsonObject body =
                QJsonDocument::fromJson(
                    recorded.toObject().value(QStringLiteral("body")).toString().toUtf8())
                    .object();
            if (body.value(QStringLiteral("last_read_message_id")).toInteger() == hookMessage)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(markedRead(), 30000);
    QTest::qWait(300);
    saveScreenshot(x.grab(window), QStringLiteral("session_without_secrets"));

    // The code and the verifier the client exchanged.
    const QJsonArray exchanges =
        recordedRequests(http, origin, QStringLiteral("/api/mobile/auth/exchange"));
    QCOMPARE(exchanges.size(), 1);
    const QJsonObject exchange =
        QJsonDocument::fromJson(
            exchanges.first().toObject().value(QStringLiteral("body")).toString().toUtf8())
            .object();
    const QString code = exchange.value(QStringLiteral("code")).toString();
    const QString verifier = exchange.value(QStringLiteral("code_verifier")).toString();
    const QJsonArray authorizations =
        recordedRequests(http, origin, QStringLiteral("/oauth/authorize"));
    QVERIFY(!authorizations.isEmpty());
    const QJsonObject recordedAuthorize = authorizations.first().toObject();

    QCOMPARE(m_session->client()->state(), QProcess::Running);
    m_session->stop();

    const Named secrets{{QStringLiteral("bearer token"), token},
                        {QStringLiteral("authorisation code"), code},
                        {QStringLiteral("code verifier"), verifier},
                        {QStringLiteral("webhook token"), hookToken}};
    for (const auto &[name, value] : secrets)
        QVERIFY2(value.size() >= 16, qPrintable(name + QStringLiteral(" not found")));

    // Every log: both programs' output, and every file below the client's home.
    QList<QPair<QString, QByteArray>> logs{
        {QStringLiteral("client output"), m_session->clientOutput()},
        {QStringLiteral("devserver output"), m_session->serverOutput()}};
    QDirIterator files(m_session->home(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            logs.append({file.fileName(), file.readAll()});
    }
    // The sign-in window's browser profile is among the files read.
    QVERIFY(std::any_of(logs.cbegin(), logs.cend(), [](const auto &log) {
        return log.first.contains(QStringLiteral("/tamiro-auth/"));
    }));
    // The logs are the real ones: they tell of this session.
    QVERIFY(m_session->clientOutput().contains("[main] location /rooms/2"));
    QVERIFY(m_session->serverOutput().contains("POST /hooks/"));
    QVERIFY(m_session->serverOutput().contains("POST /api/mobile/auth/exchange"));

    // The scan finds what is there: the sign-in's state (not a secret; the client logs the
    // authorisation address it opens) shows in the client's output.
    const QUrlQuery authorize(recordedAuthorize.value(QStringLiteral("query")).toString(QString()));
    const QString state = authorize.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    QVERIFY(state.size() >= 16);
    QVERIFY(whereFound({{QStringLiteral("state"), state}}, logs)
                .contains(QStringLiteral("state in client output")));

    const QStringList found = whereFound(secrets, logs);
    // Names only: the test's own output is a log too.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
}

TAMIRO_TEST_MAIN_CORE(NoSecretInLogsTest)
#include "tst_no_secret_in_logs.moc"
