/*
 * Runs one fetch at a time and reports its bytes or its failure by signal. fetch() abandons
 * earlier work, then reads a local URL directly, sends a request without a token, or waits for the
 * stored token before sending. Network answers come back through finish(). A generation number and
 * the current reply pointer tell live work from abandoned work, so late results are dropped.
 */
#include "services/attachment_fetcher.h"

#include "services/token_storage.h"

#include <QCoroTask>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace tamiro {

AttachmentFetcher::AttachmentFetcher(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

AttachmentFetcher::~AttachmentFetcher()
{
    abort();
}

void AttachmentFetcher::abort()
{
    // A token read started under the old number finds a mismatch when it resumes: begun at 1, it
    // sees 2 after the next fetch() and ends without sending.
    ++m_generation;
    m_busy = false;
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // Aborting finishes the reply at once; its handler must not run for an abandoned fetch.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void AttachmentFetcher::fetch(const QUrl &url, std::shared_ptr<TokenStorage> tokens)
{
    abort();
    m_url = url;
    m_busy = true;
    if (url.isLocalFile() || url.scheme() == QLatin1String("qrc")) {
        readLocal(url);
        return;
    }
    if (!tokens) {
        send(url, std::nullopt);
        return;
    }
    // The coroutine takes its values as parameters, which are kept in its frame. Captures would
    // live in the temporary lambda, gone once this statement ends while the read may still be
    // waiting.
    [](QPointer<AttachmentFetcher> self, std::shared_ptr<TokenStorage> tokens, QUrl url,
       quint64 generation) -> QCoro::Task<> {
        std::optional<QString> token;
        try {
            token = co_await tokens->readToken();
        } catch (...) {
            // The store reports no failures; anything else reads as no token.
        }
        // The fetcher may have been destroyed during the wait, so self is tested before its
        // generation is read.
        if (!self || self->m_generation != generation)
            co_return;
        if (!token || token->isEmpty()) {
            self->fail(Error::Kind::NoToken, QStringLiteral("No stored token to fetch with."));
            co_return;
        }
        self->send(url, token);
    }(this, std::move(tokens), url, m_generation);
}

void AttachmentFetcher::send(const QUrl &url, const std::optional<QString> &token)
{
    if (!m_network) {
        fail(Error::Kind::Network, QStringLiteral("No network access."));
        return;
    }
    QNetworkRequest request(url);
    // The bearer token must not follow a redirect to another origin (Qt repeats the headers).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    emit requestSent();
}

void AttachmentFetcher::finish(QNetworkReply *reply)
{
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked before error(), because Qt also reports a 404 as a network error; this way the
    // failure keeps its status.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300)) {
        fail(Error::Kind::HttpStatus, QStringLiteral("The server answered %1.").arg(status.toInt()),
             status.toInt());
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(Error::Kind::Network, reply->errorString());
        return;
    }
    // Cleared before the signal, since a slot may start a new fetch, whose busy flag must stand.
    m_busy = false;
    emit fetched(reply->readAll());
}

void AttachmentFetcher::readLocal(const QUrl &url)
{
    // QFile opens resources by a colon path: "qrc:/a/b.txt" becomes ":/a/b.txt".
    const QString path = url.isLocalFile() ? url.toLocalFile() : u':' + url.path();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(Error::Kind::LocalFile, file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    m_busy = false;
    emit fetched(bytes);
}

void AttachmentFetcher::fail(Error::Kind kind, QString message, std::optional<int> status)
{
    m_busy = false;
    emit failed(Error{kind, status, std::move(message)});
}

} // namespace tamiro
