/*
 * Fetches a picture's bytes, decodes them on a pool thread and paints the result scaled into the
 * item. A change of source or authorization, once the QML component is complete, goes through
 * load(), which aborts the running fetch, clears the picture and starts the next one. The
 * fetcher's signals lead back here: bytes go to show(), which queues a decode, and the decoded
 * image returns to the GUI thread in showDecoded(). A load counter travels with the decode, so a
 * result that belongs to an earlier load is dropped.
 */
#include "remote_image.h"

#include "providers/app_scope.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "services/attachment_fetcher.h"
#include "services/token_storage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QThreadPool>

namespace tamiro {

namespace {

// Reads the picture no larger than `bound` needs (covering: its shorter side fills the bound;
// fitting: it lies within it); never scaled up. Runs on a worker thread.
QImage decodePicture(const QByteArray &bytes, QSize bound, RemoteImage::FillMode mode,
                     QSize *natural)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Read from the header before any pixels are decoded. Where the format cannot tell its size
    // this is invalid, and the picture is decoded whole.
    const QSize full = reader.size();
    if (full.isValid() && !bound.isEmpty()) {
        // A 4000x3000 picture with a 400x400 bound is read at 533x400 when covering and at 400x300
        // when fitting.
        const QSize scaled =
            full.scaled(bound, mode == RemoteImage::Cover ? Qt::KeepAspectRatioByExpanding
                                                          : Qt::KeepAspectRatio);
        // The ratio is kept, so comparing widths is enough to tell shrinking from enlarging. A
        // very long, thin picture can round to a side of 0, hence the minimum of one pixel.
        if (scaled.width() < full.width())
            reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    }
    const QImage image = reader.read();
    *natural = image.isNull() ? QSize() : (full.isValid() ? full : image.size());
    return image;
}

} // namespace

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
    // Until the component is complete, QML may still be setting the other properties;
    // componentComplete() then does a single load with all of them.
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

// Starts no load: the size is read in show() when bytes arrive, so a picture already decoded keeps
// its resolution.
void RemoteImage::setSourceSize(const QSize &size)
{
    if (m_sourceSize == size)
        return;
    m_sourceSize = size;
    emit sourceSizeChanged();
}

// Starts no load either. load() looks the container up, so it has to be set before the authorized
// load that should use it.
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

// Made at the first load that needs it and kept for later ones, so the signals are connected once.
AttachmentFetcher *RemoteImage::fetcher()
{
    if (m_fetcher)
        return m_fetcher.get();
    QQmlEngine *engine = qmlEngine(this);
    // The engine's network access manager, so pictures share its connections and cache.
    m_fetcher =
        std::make_unique<AttachmentFetcher>(engine ? engine->networkAccessManager() : nullptr);
    // An authorized load begins as WaitingForToken and moves on to Loading here, when its request
    // really goes out.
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
    // Raised even when the source is now empty, so a decode still running cannot put the old
    // picture back into a cleared item.
    ++m_generation;
    m_image = QImage();
    m_naturalSize = QSize();
    update();
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    QQmlEngine *engine = qmlEngine(this);
    // A relative source is resolved against the engine's base URL; an item without an engine uses
    // it as given.
    const QUrl url = engine ? engine->baseUrl().resolved(m_source) : m_source;
    if (!m_authorized) {
        setStatus(Loading);
        fetcher()->fetch(url);
        return;
    }
    setStatus(WaitingForToken);
    ProviderContainer *container = m_container ? m_container.data() : AppScope::container();
    // With no container there is no token to read, so the status stays at WaitingForToken.
    if (!container)
        return;
    fetcher()->fetch(url, container->read(tokenStorageProvider));
}

void RemoteImage::show(const QByteArray &bytes)
{
    // The worker gets copies of all it needs and just passes `self` along; the pointer is tested
    // and followed on the GUI thread, where the item is destroyed.
    QPointer<RemoteImage> self(this);
    const quint64 generation = m_generation;
    const QSize bound = m_sourceSize;
    const FillMode mode = m_fillMode;
    QThreadPool::globalInstance()->start([self, generation, bytes, bound, mode] {
        QSize natural;
        const QImage image = decodePicture(bytes, bound, mode, &natural);
        // Back on the GUI thread, where the item may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, image, natural] {
                if (self)
                    self->showDecoded(generation, image, natural);
            },
            Qt::QueuedConnection);
    });
}

void RemoteImage::showDecoded(quint64 generation, const QImage &image, const QSize &natural)
{
    if (generation != m_generation)
        return;
    // Both fields are set before the status, because statusChanged also announces imageSize and
    // its handlers may read it at once.
    m_image = image;
    m_naturalSize = natural;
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
    // A 200x100 picture in a 100x100 box covers it at 200x100 from x = -50, or fits it at 100x50
    // from y = 25.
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
