#include "remote_image.h"

#include "providers/app_scope.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "services/attachment_fetcher.h"
#include "services/token_storage.h"

#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

namespace tamiro {

RemoteImage::RemoteImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

RemoteImage::~RemoteImage()
{
    // A dying item abandons its fetch: the request is aborted and no handler runs on it.
    if (m_fetcher)
        m_fetcher->abort();
}

void RemoteImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    if (isComponentComplete())
        load();
}

void RemoteImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RemoteImage::setFillMode(FillMode mode)
{
    if (m_fillMode == mode)
        return;
    m_fillMode = mode;
    emit fillModeChanged();
    update();
}

void RemoteImage::setAuthorized(bool authorized)
{
    if (m_authorized == authorized)
        return;
    m_authorized = authorized;
    emit authorizedChanged();
    if (isComponentComplete())
        load();
}

void RemoteImage::setContainer(ProviderContainer *container)
{
    m_container = container;
}

void RemoteImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void RemoteImage::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

AttachmentFetcher *RemoteImage::fetcher()
{
    if (m_fetcher)
        return m_fetcher.get();
    QQmlEngine *engine = qmlEngine(this);
    // The engine's network access manager, so pictures share its connections and cache.
    m_fetcher =
        std::make_unique<AttachmentFetcher>(engine ? engine->networkAccessManager() : nullptr);
    connect(m_fetcher.get(), &AttachmentFetcher::requestSent, this, [this] { setStatus(Loading); });
    connect(m_fetcher.get(), &AttachmentFetcher::fetched, this, &RemoteImage::show);
    connect(m_fetcher.get(), &AttachmentFetcher::failed, this,
            [this](const AttachmentFetcher::Error &error) {
                // Without a token the area keeps its progress ring, as while it is being read.
                setStatus(error.kind == AttachmentFetcher::Error::Kind::NoToken ? WaitingForToken
                                                                                : Error);
            });
    return m_fetcher.get();
}

void RemoteImage::load()
{
    if (m_fetcher)
        m_fetcher->abort();
    m_image = QImage();
    update();
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    QQmlEngine *engine = qmlEngine(this);
    const QUrl url = engine ? engine->baseUrl().resolved(m_source) : m_source;
    if (!m_authorized) {
        setStatus(Loading);
        fetcher()->fetch(url);
        return;
    }
    setStatus(WaitingForToken);
    ProviderContainer *container = m_container ? m_container.data() : AppScope::container();
    if (!container)
        return;
    fetcher()->fetch(url, container->read(tokenStorageProvider));
}

void RemoteImage::show(const QByteArray &bytes)
{
    m_image = QImage::fromData(bytes);
    setStatus(m_image.isNull() ? Error : Ready);
    update();
}

void RemoteImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box(0, 0, width(), height());
    const Qt::AspectRatioMode aspect =
        m_fillMode == Fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
    const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), aspect);
    const QRectF target(
        QPointF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2),
        scaled);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_radius > 0) {
        // Covering, the item's corners are rounded; fitting, the drawn picture's.
        QPainterPath clip;
        clip.addRoundedRect(m_fillMode == Fit ? target : box, m_radius, m_radius);
        painter->setClipPath(clip);
    }
    painter->drawImage(target, m_image);
}

} // namespace tamiro
