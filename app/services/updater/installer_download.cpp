#include "services/updater/installer_download.h"

#include "services/api_client.h"
#include "services/deployment_settings.h"
#include "services/updater/update_error.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tamiro {

namespace {

const QString kCancelled = QStringLiteral("ダウンロードをキャンセルしました");

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

} // namespace

bool isAllowedInstallerUrl(const QUrl &url, const DeploymentSettings &settings)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http only to the loopback devserver a development build already talks to.
    const QUrl service = settings.serviceBaseUrl;
    return url.scheme() == QLatin1String("http") && service.scheme() == QLatin1String("http") &&
           DeploymentSettings::loopbackOrigin(service.toString()).has_value() &&
           sameOrigin(url, service);
}

QCoro::Task<> downloadInstaller(QUrl url, QString path, std::shared_ptr<CancelToken> cancel,
                                std::function<void(double)> onProgress)
{
    if (cancel && cancel->isCancelled())
        throw UpdateError(kCancelled, true);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UpdateError(QStringLiteral("インストーラを保存できません: ") + file.errorString());

    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        network.get(request), [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *raw = reply.get();

    bool writeFailed = false;
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &file, &writeFailed] {
        const QByteArray chunk = raw->readAll();
        if (file.write(chunk) != chunk.size() && !writeFailed) {
            writeFailed = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [onProgress](qint64 received, qint64 total) {
                         if (total > 0 && onProgress)
                             onProgress(double(received) / double(total));
                     });
    if (cancel)
        QObject::connect(cancel.get(), &CancelToken::cancelled, raw, [raw] { raw->abort(); });

    co_await qCoro(raw).waitForFinished();

    const QByteArray rest = raw->readAll();
    if (!writeFailed && file.write(rest) != rest.size())
        writeFailed = true;
    file.close();

    QString failure;
    bool cancelled = false;
    if (cancel && cancel->isCancelled()) {
        failure = kCancelled;
        cancelled = true;
    } else if (writeFailed) {
        failure = QStringLiteral("インストーラを保存できません: ") + file.errorString();
    } else if (raw->error() != QNetworkReply::NoError) {
        failure = raw->errorString();
    }
    if (!failure.isEmpty()) {
        QFile::remove(path);
        throw UpdateError(failure, cancelled);
    }
}

} // namespace tamiro
