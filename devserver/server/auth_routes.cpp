// Sign-in: the identity provider's authorisation page (authorisation code + PKCE S256), the
// code exchange, who-am-I, sign-out, and the realtime channel authorisation.

#include "http_front.h"
#include "pusher_server.h"
#include "service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>

namespace tamiro::devserver {

namespace {

QString registeredRedirectUri(const Service &s)
{
    return s.config.appIdentifier + QStringLiteral("://auth/callback");
}

QString registeredLogoutUri(const Service &s)
{
    return s.config.appIdentifier + QStringLiteral(".logout://logout-complete");
}

// Only the title is escaped here. `content` goes in as HTML, so callers must escape user text
// before they build it. One arg() call fills both places in a single pass, so a "%1" inside the
// content stays as it is; chained calls would replace it. A percent sign followed by a digit in
// the style text would be taken for a placeholder.
QString pageShell(const QString &title, const QString &content)
{
    return QStringLiteral("<!doctype html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
                          "<title>%1</title><style>body{font-family:sans-serif;max-width:36em;"
                          "margin:3em auto;color:#1f2937}a.user{display:block;padding:.7em 1em;"
                          "margin:.4em 0;border:1px solid #d1d5db;border-radius:8px;"
                          "text-decoration:none;color:inherit}a.user:hover{background:#f3f4f6}"
                          "small{color:#6b7280}.notice{color:#b91c1c}</style></head><body>"
                          "%2</body></html>")
        .arg(title.toHtmlEscaped(), content);
}

// Used while the client or its redirect address is still unconfirmed, so the failure is shown on a
// page of this server with status 400. Once both have matched, authorize() reports errors through
// its `fail` lambda instead.
Reply errorPage(const QString &message)
{
    return Reply::html(
        pageShell(
            QStringLiteral("サインインできません"),
            QStringLiteral("<h1>サインインできません</h1><p>%1</p>").arg(message.toHtmlEscaped())),
        400);
}

// Adds the parameters to whatever query the address already has. Values are percent-encoded first
// because QUrlQuery expects encoded text and leaves "+" and "%" sequences alone: a state of "a+b"
// has to travel as "a%2Bb", or the client may read the plus as a space.
QUrl redirectWith(const QString &redirectUri, const QList<QPair<QString, QString>> &params)
{
    QUrl url(redirectUri);
    QUrlQuery query(url);
    for (const auto &p : params)
        query.addQueryItem(p.first, QString::fromLatin1(QUrl::toPercentEncoding(p.second)));
    url.setQuery(query);
    return url;
}

// Runs twice in a normal sign-in. The first request has no login_hint and gets the list of users;
// each link there repeats the request with a hint, and that second pass issues the code. Nothing
// is remembered in between, so the client, redirect and PKCE checks run on both passes.
Reply authorize(Service &s, Request &req)
{
    const QString clientId = req.queryValue(QStringLiteral("client_id"));
    const QString redirectUri = req.queryValue(QStringLiteral("redirect_uri"));
    const QString state = req.queryValue(QStringLiteral("state"));
    // Never redirect to an unregistered address: the page answers instead.
    if (clientId != s.config.oauthClientId)
        return errorPage(QStringLiteral("不明なクライアントです (client_id)。"));
    if (redirectUri != registeredRedirectUri(s))
        return errorPage(QStringLiteral("登録されていないリダイレクト先です (redirect_uri)。"));

    // May be called only below the two checks above, since it redirects to the address the request
    // supplied. The state goes back unchanged so that the client can match the error to the
    // attempt it started.
    auto fail = [&](const QString &error, const QString &description) {
        return Reply::redirect(
            redirectWith(redirectUri, {{QStringLiteral("error"), error},
                                       {QStringLiteral("error_description"), description},
                                       {QStringLiteral("state"), state}}));
    };
    if (req.queryValue(QStringLiteral("response_type")) != QLatin1String("code"))
        return fail(QStringLiteral("unsupported_response_type"),
                    QStringLiteral("response_type must be code"));
    // A SHA-256 digest has 32 bytes, which base64url without padding writes as 43 characters. A
    // challenge of another length could not equal what exchange() computes later, so it is refused
    // before a code exists.
    static const QRegularExpression challengeForm(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    const QString challenge = req.queryValue(QStringLiteral("code_challenge"));
    // A missing method is refused as well as "plain", because the empty value does not equal
    // "S256".
    if (req.queryValue(QStringLiteral("code_challenge_method")) != QLatin1String("S256") ||
        !challengeForm.match(challenge).hasMatch())
        return fail(QStringLiteral("invalid_request"),
                    QStringLiteral("PKCE with S256 is required"));

    QString notice;
    const QString hint = req.queryValue(QStringLiteral("login_hint")).trimmed();
    if (!hint.isEmpty()) {
        // The address matches regardless of ASCII case, and bots cannot be signed in. When no row
        // matches, the scalar is an invalid QVariant and the flow falls through to the list with a
        // notice.
        const QVariant userId = s.db.scalar(
            QStringLiteral("SELECT id FROM users WHERE email = ? COLLATE NOCASE AND is_bot = 0"),
            {hint});
        if (userId.isValid()) {
            // The plain code exists only in the redirect; the table keeps its hash. exchange()
            // must hash the same Latin-1 bytes to find the row. Client, redirect address and
            // challenge are stored with it because exchange() checks its own request against them.
            const QString code = Service::randomToken(32);
            const QString expires =
                isoUtc(QDateTime::currentDateTimeUtc().addSecs(s.config.authCodeLifetimeSeconds));
            s.db.insert(QStringLiteral(
                            "INSERT INTO auth_codes (code_hash, user_id, client_id, "
                            "redirect_uri, code_challenge, expires_at) VALUES (?, ?, ?, ?, ?, ?)"),
                        {Service::sha256Hex(code.toLatin1()), userId, clientId, redirectUri,
                         challenge, expires});
            return Reply::redirect(redirectWith(
                redirectUri, {{QStringLiteral("code"), code}, {QStringLiteral("state"), state}}));
        }
        notice = QStringLiteral("<p class=\"notice\">%1 というユーザーはいません。</p>")
                     .arg(hint.toHtmlEscaped());
    }

    QString list;
    // Users without an email are left out because a link selects its user by email. GROUP_CONCAT
    // yields NULL for a user in no tenant, which reads as an empty string below and selects the
    // "no tenant" label.
    QSqlQuery q = s.db.exec(QStringLiteral(
        "SELECT u.name, u.email, (SELECT GROUP_CONCAT(t.name, ' / ') FROM tenant_members tm JOIN "
        "tenants t ON t.id = tm.tenant_id WHERE tm.user_id = u.id) FROM users u WHERE u.is_bot = 0 "
        "AND u.email IS NOT NULL ORDER BY u.id"));
    while (q.next()) {
        // Starts from the current query so that state, challenge and the other parameters survive
        // the click. The old hint has to go first, or after a failed lookup the link would carry
        // two hints.
        QUrlQuery query = req.query;
        query.removeAllQueryItems(QStringLiteral("login_hint"));
        query.addQueryItem(QStringLiteral("login_hint"),
                           QString::fromLatin1(QUrl::toPercentEncoding(q.value(1).toString())));
        QUrl self;
        self.setPath(QStringLiteral("/oauth/authorize"));
        self.setQuery(query);
        list +=
            QStringLiteral("<a class=\"user\" href=\"%1\"><b>%2</b> <small>%3</small><br>"
                           "<small>%4</small></a>")
                .arg(QString::fromUtf8(self.toEncoded()).toHtmlEscaped(),
                     q.value(0).toString().toHtmlEscaped(), q.value(1).toString().toHtmlEscaped(),
                     q.value(2).toString().isEmpty() ? QStringLiteral("所属テナントなし")
                                                     : q.value(2).toString().toHtmlEscaped());
    }
    return Reply::html(
        pageShell(QStringLiteral("タミロ にサインイン"),
                  QStringLiteral("<h1>タミロ にサインイン</h1>%1<p>開発用サーバーです。"
                                 "サインインするユーザーを選んでください。</p>%2")
                      .arg(notice, list)));
}

Reply exchange(Service &s, Request &req)
{
    const QJsonObject body = req.jsonBody();
    const QString code = requireString(body, QStringLiteral("code"), 512);
    const QString verifier = requireString(body, QStringLiteral("code_verifier"), 512);
    const QString redirectUri = requireString(body, QStringLiteral("redirect_uri"), 2048);
    const QString deviceId =
        optionalString(body, QStringLiteral("device_id"), 256).value_or(QString());
    const QString platform =
        optionalString(body, QStringLiteral("platform"), 64).value_or(QString());
    const QString appVersion =
        optionalString(body, QStringLiteral("app_version"), 64).value_or(QString());
    const auto clientId = optionalString(body, QStringLiteral("client_id"), 256);

    // Lookup and spending share one transaction. The row's values, `used` among them, are read
    // before the UPDATE; read afterwards, `used` would be 1 even on the first presentation.
    Store::Transaction tx(s.db);
    const QString hash = Service::sha256Hex(code.toLatin1());
    QSqlQuery q =
        s.db.exec(QStringLiteral("SELECT user_id, client_id, redirect_uri, code_challenge, "
                                 "expires_at, used FROM auth_codes WHERE code_hash = ?"),
                  {hash});
    if (!q.next())
        throw HttpError(400, QStringLiteral("invalid_grant: unknown authorization code"));
    const qint64 userId = q.value(0).toLongLong();
    const QString codeClient = q.value(1).toString();
    const QString codeRedirect = q.value(2).toString();
    const QString challenge = q.value(3).toString();
    const QDateTime expires = QDateTime::fromString(q.value(4).toString(), Qt::ISODateWithMs);
    const bool used = q.value(5).toBool();
    // A code is spent by its first presentation, whatever the outcome, so a leaked code cannot
    // be tried again with other verifiers.
    s.db.exec(QStringLiteral("UPDATE auth_codes SET used = 1 WHERE code_hash = ?"), {hash});
    // Committed ahead of the checks that throw, so a wrong verifier or redirect address still
    // leaves the code spent. An unknown code has already thrown by now, with nothing written.
    tx.commit();

    if (used)
        throw HttpError(400,
                        QStringLiteral("invalid_grant: the authorization code was already used"));
    if (expires <= QDateTime::currentDateTimeUtc())
        throw HttpError(400, QStringLiteral("invalid_grant: the authorization code has expired"));
    // The client id in the body is optional and is compared only when sent. The one stored with
    // the code must match the configured client either way.
    if (codeClient != s.config.oauthClientId || (clientId && *clientId != codeClient))
        throw HttpError(400,
                        QStringLiteral("invalid_grant: the code was issued to another client"));
    if (redirectUri != codeRedirect)
        throw HttpError(400, QStringLiteral("invalid_grant: redirect_uri does not match"));
    // Repeats the client's S256 step: hash the verifier, encode as base64url, drop the padding.
    // Keeping the "=" would give 44 characters and never equal a stored 43-character challenge.
    const QString computed = QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    if (verifier.size() < 43 || verifier.size() > 128 || computed != challenge)
        throw HttpError(400, QStringLiteral("invalid_grant: code_verifier does not match"));

    // Reached only when every check has passed. The user comes from the code's row, never from the
    // request body.
    const QString token = s.issueToken(userId, deviceId, platform, appVersion);
    QJsonObject answer = s.meJson(userId);
    answer.insert(QStringLiteral("token"), token);
    return Reply::json(answer);
}

// Only ends the browser leg of a sign-out; the API token is revoked by the separate logout route.
// An address other than the registered one is not followed, and the user gets a plain page.
Reply mobileLogout(Service &s, Request &req)
{
    const QString target = req.queryValue(QStringLiteral("post_logout_redirect_uri"));
    if (target == registeredLogoutUri(s))
        return Reply::redirect(QUrl(target));
    return Reply::html(
        pageShell(QStringLiteral("サインアウト"), QStringLiteral("<h1>サインアウトしました</h1>")));
}

// Decides from the channel name alone which membership rule applies, and a name that fits no rule
// is refused. Only after that is the realtime server asked to sign, so a user without access
// learns nothing about the socket id.
Reply channelAuth(Service &s, Request &req)
{
    QHash<QString, QString> form;
    if (req.header("Content-Type").startsWith("application/json")) {
        const QJsonObject o = req.jsonBody();
        form.insert(QStringLiteral("socket_id"),
                    optionalString(o, QStringLiteral("socket_id")).value_or(QString()));
        form.insert(QStringLiteral("channel_name"),
                    optionalString(o, QStringLiteral("channel_name")).value_or(QString()));
    } else {
        form = req.formBody();
    }
    const QString socketId = form.value(QStringLiteral("socket_id"));
    const QString channel = form.value(QStringLiteral("channel_name"));
    if (socketId.isEmpty() || channel.isEmpty())
        throw HttpError(422, QStringLiteral("socket_id and channel_name are required"));

    std::optional<QJsonObject> presence;
    // At most 15 digits are accepted, so the largest id, 999999999999999, fits a qint64 and
    // toLongLong() cannot overflow.
    static const QRegularExpression roomChannel(QStringLiteral("^private-room\\.(\\d{1,15})$"));
    static const QRegularExpression userChannel(QStringLiteral("^private-user\\.(\\d{1,15})$"));
    if (const auto m = roomChannel.match(channel); m.hasMatch()) {
        if (s.roomRole(m.captured(1).toLongLong(), req.userId).isEmpty())
            throw HttpError(403, QStringLiteral("You may not join this channel"));
    } else if (const auto m = userChannel.match(channel); m.hasMatch()) {
        if (m.captured(1).toLongLong() != req.userId)
            throw HttpError(403, QStringLiteral("You may not join this channel"));
    } else if (channel == QLatin1String("presence-online")) {
        if (!s.db.exists(QStringLiteral("SELECT 1 FROM tenant_members WHERE user_id = ?"),
                         {req.userId}))
            throw HttpError(403, QStringLiteral("You may not join this channel"));
        const QJsonObject brief = s.userBrief(req.userId);
        // Away when every device that reported says so.
        QSqlQuery q = s.db.exec(QStringLiteral("SELECT COUNT(*), SUM(away) FROM presence_reports "
                                               "WHERE user_id = ?"),
                                {req.userId});
        // The count must be above zero before the comparison: with no reports SUM is NULL, reads
        // as 0 and would equal the count, showing the user as away. Two reports with one away give
        // 1 against 2, so the user is present.
        bool away = false;
        if (q.next() && q.value(0).toInt() > 0)
            away = q.value(1).toInt() == q.value(0).toInt();
        presence = QJsonObject{
            {QStringLiteral("user_id"), QString::number(req.userId)},
            {QStringLiteral("user_info"),
             QJsonObject{{QStringLiteral("name"), brief.value(QStringLiteral("name"))},
                         {QStringLiteral("avatar_url"), brief.value(QStringLiteral("avatar_url"))},
                         {QStringLiteral("away"), away}}}};
    } else {
        throw HttpError(403, QStringLiteral("You may not join this channel"));
    }
    if (!s.realtime)
        throw HttpError(503, QStringLiteral("The realtime server is not running"));
    // The grant names the user and the token, so the subscription ends with either.
    const QByteArray token = req.header("Authorization").mid(7).trimmed();
    // The credential is the token's hash, the form revokeCredential() looks for. `presence` is
    // still empty for the private channels and filled for "presence-online", where authorize()
    // needs its "user_id".
    const auto answer = s.realtime->authorize(
        socketId, channel, presence, {QString::number(req.userId), Service::sha256Hex(token)});
    if (!answer)
        throw HttpError(403, QStringLiteral("Unknown socket id"));
    return Reply::json(*answer);
}

} // namespace

// The handlers capture the service by reference, so it must outlive the front. The routes
// registered with a trailing `false` have handlers that do not read the request's user id;
// who-am-I and the channel authorisation depend on it.
void registerAuthRoutes(HttpFront &front, Service &s)
{
    front.addRoute(
        QStringLiteral("GET"), QStringLiteral("/oauth/authorize"),
        [&s](Request &r) { return authorize(s, r); }, false);
    front.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/mobile/auth/exchange"),
        [&s](Request &r) { return exchange(s, r); }, false);
    front.addRoute(QStringLiteral("GET"), QStringLiteral("/api/mobile/auth/me"),
                   [&s](Request &r) { return Reply::json(s.meJson(r.userId)); });
    front.addRoute(QStringLiteral("POST"), QStringLiteral("/api/mobile/auth/logout"),
                   [&s](Request &r) {
                       // Dropping seven characters removes the "Bearer " prefix. channelAuth()
                       // cuts the header the same way, so both work on the same token text.
                       s.revokeToken(r.header("Authorization").mid(7).trimmed());
                       return Reply::json({});
                   });
    front.addRoute(
        QStringLiteral("GET"), QStringLiteral("/auth/mobile-logout"),
        [&s](Request &r) { return mobileLogout(s, r); }, false);
    front.addRoute(QStringLiteral("POST"), QStringLiteral("/api/mobile/broadcasting/auth"),
                   [&s](Request &r) { return channelAuth(s, r); });
    // The realtime endpoint: upgrades are handed to the realtime server before routing; a plain
    // request gets a hint.
    front.addRoute(
        QStringLiteral("GET"), QStringLiteral("/app/{}"),
        [](Request &) { return Reply::error(426, QStringLiteral("WebSocket upgrade expected")); },
        false);
}

} // namespace tamiro::devserver
