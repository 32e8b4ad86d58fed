/*
 * Fetches a picture over HTTP with the stored bearer token and paints it inside the item. A change
 * of source, or completion of the component, enters load(), which drops the old reply and picture
 * and then reads the token asynchronously. request() sends the GET, and its finished handler
 * decodes the bytes and sets the final status. Both asynchronous steps carry the generation number
 * taken in load() and stop if a newer load has begun.
 */
#include "screens/chat/authorized_image.h"

#include "providers/app_scope.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "services/token_storage.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

namespace tamiro {

AuthorizedImage::AuthorizedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

AuthorizedImage::~AuthorizedImage()
{
    // Aborting finishes the reply at once; its handler must not run on a dying item.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void AuthorizedImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    // Before completion the source is just stored; componentComplete() then starts the load, so a
    // source given in a QML declaration is fetched once.
    if (isComponentComplete())
        load();
}

void AuthorizedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void AuthorizedImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void AuthorizedImage::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void AuthorizedImage::load()
{
    const quint64 generation = ++m_generation;
    if (m_reply) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        // Disconnect before abort(), because abort() emits finished() and would otherwise run the
        // handler for the dropped reply.
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    m_image = QImage();
    update();
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    ProviderContainer *container = m_container ? m_container.data() : AppScope::container();
    if (!container) {
        setStatus(WaitingForToken);
        return;
    }
    setStatus(WaitingForToken);
    std::shared_ptr<TokenStorage> tokens = container->read(tokenStorageProvider);
    const QUrl url = m_source;
    // Everything the coroutine needs is passed as a parameter, not captured: parameters live in
    // the coroutine frame, while the lambda object is gone once this statement ends. The QPointer
    // turns null if the item is destroyed during the read.
    [](QPointer<AuthorizedImage> self, std::shared_ptr<TokenStorage> tokens, QUrl url,
       quint64 generation) -> QCoro::Task<> {
        std::optional<QString> token;
        // A read that throws leaves `token` empty and so ends like a missing token.
        try {
            token = co_await tokens->readToken();
        } catch (...) {
        }
        // If source A starts generation 1 and source B starts generation 2 during A's token read,
        // A resumes with 1 and stops here.
        if (!self || self->m_generation != generation)
            co_return;
        // Without a token the area keeps its progress ring, as while it is being read.
        if (token && !token->isEmpty())
            self->request(url, *token, generation);
    }(this, std::move(tokens), url, generation);
}

void AuthorizedImage::request(const QUrl &url, const QString &token, quint64 generation)
{
    // The network manager belongs to the QML engine, so an item without an engine ends in Error.
    QQmlEngine *engine = qmlEngine(this);
    QNetworkAccessManager *network = engine ? engine->networkAccessManager() : nullptr;
    if (!network) {
        setStatus(Error);
        return;
    }
    QNetworkRequest req(url);
    req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    setStatus(Loading);
    QNetworkReply *reply = network->get(req);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (reply != m_reply || generation != m_generation)
            return;
        m_reply = nullptr;
        if (reply->error() != QNetworkReply::NoError) {
            setStatus(Error);
            return;
        }
        m_image = QImage::fromData(reply->readAll());
        // Bytes that do not decode give a null image and thus Error. The image is assigned first
        // because imageSize is announced through statusChanged too.
        setStatus(m_image.isNull() ? Error : Ready);
        update();
    });
}

void AuthorizedImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box(0, 0, width(), height());
    // Fit inside without cropping, centred; the corners follow the drawn picture.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    // A 400x200 picture in a 200x200 item scales to 200x100 and is placed at (0, 50).
    const QRectF target(
        QPointF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2),
        scaled);
    QPainterPath clip;
    clip.addRoundedRect(target, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image);
}

void AuthorizedImage::setContainer(ProviderContainer *container)
{
    m_container = container;
}

} // namespace tamiro
