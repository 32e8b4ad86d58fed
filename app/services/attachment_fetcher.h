#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tamiro {

class TokenStorage;

// Fetches the bytes of one file: an attachment download (which needs the signed-in user's
// bearer token), a public picture, or a local file or resource. Pictures are decoded by the
// item that shows them (RemoteImage); viewers take the bytes as they are (PDF, text).
//
// One fetch at a time. Exactly one of fetched() or failed() ends each fetch, unless it is
// abandoned first: by abort(), by the next fetch(), or by destroying the fetcher. An abandoned
// fetch reports nothing, so an owner that holds its fetcher as a member or child never hears of
// a fetch after it started going away:
//
//     m_fetcher = new AttachmentFetcher(&network, this);
//     connect(m_fetcher, &AttachmentFetcher::fetched, this, &Viewer::show);
//     connect(m_fetcher, &AttachmentFetcher::failed, this, &Viewer::showFailure);
//     m_fetcher->fetch(QUrl(api.attachmentUrl(tenant, id)), tokens);
class AttachmentFetcher : public QObject {
    Q_OBJECT

public:
    struct Error {
        enum class Kind {
            NoToken,    // the fetch needs the stored token and there is none; nothing was sent
            HttpStatus, // the server answered outside 2xx (`status` says how)
            Network,    // no answer: refused, reset, unknown host, no network access
            LocalFile,  // a local file or resource that cannot be read
        };
        Kind kind = Kind::Network;
        std::optional<int> status;
        QString message; // one line for the log or a notice; never carries the token
    };

    // `network` sends the requests (not owned; the fetch fails when it has gone).
    explicit AttachmentFetcher(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~AttachmentFetcher() override;

    // Starts fetching `url`, abandoning any fetch in flight. With `tokens`, the stored token is
    // read and sent as "Authorization: Bearer"; without, nothing is added (public pictures).
    // "file:" and "qrc:" URLs are read at once: fetched() or failed() comes before this returns.
    void fetch(const QUrl &url, std::shared_ptr<TokenStorage> tokens = nullptr);
    // Abandons the fetch in flight (its request is aborted); nothing is reported.
    void abort();

    bool isBusy() const { return m_busy; }
    QUrl url() const { return m_url; }

signals:
    // The request is on its way (after the token was read).
    void requestSent();
    void fetched(const QByteArray &bytes);
    void failed(const tamiro::AttachmentFetcher::Error &error);

private:
    void send(const QUrl &url, const std::optional<QString> &token);
    void readLocal(const QUrl &url);
    void finish(QNetworkReply *reply);
    void fail(Error::Kind kind, QString message, std::optional<int> status = std::nullopt);

    QPointer<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    bool m_busy = false;
    // Bumped whenever a fetch is abandoned, so a token read for it is dropped when it ends.
    quint64 m_generation = 0;
};

} // namespace tamiro
