/*
 * Loads one image and paints it over the whole item, cut to rounded corners. load() drops the
 * previous request and image, then either reads a local or resource file on the spot or sends a
 * network request; both ways end in finish(), which sets the image and the status and asks for a
 * repaint. Loading waits for componentComplete(), and m_reply names the request whose answer still
 * counts.
 */
#include "rounded_image.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQmlFile>

namespace tamiro {

RoundedImage::RoundedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

RoundedImage::~RoundedImage()
{
    // Aborting finishes the reply at once; its handler must not run on a dying item.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void RoundedImage::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    if (isComponentComplete())
        load();
}

void RoundedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RoundedImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void RoundedImage::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void RoundedImage::load()
{
    if (m_reply) {
        QNetworkReply *old = m_reply;
        // Cleared and disconnected before the abort, since aborting emits finished() at once and
        // the old handler would otherwise run in the middle of this load.
        m_reply = nullptr;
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
    QQmlEngine *engine = qmlEngine(this);
    const QUrl url = engine ? engine->baseUrl().resolved(m_source) : m_source;
    // Read synchronously on the GUI thread, so the status goes straight to Ready or Error without
    // passing through Loading.
    if (QQmlFile::isLocalFile(url) || url.scheme() == QLatin1String("qrc")) {
        finish(QImage(QQmlFile::urlToLocalFileOrQrc(url)));
        return;
    }
    // The network manager belongs to the QML engine; an item without an engine can show local
    // files and resources but reports Error for anything else.
    QNetworkAccessManager *network = engine ? engine->networkAccessManager() : nullptr;
    if (!network) {
        setStatus(Error);
        return;
    }
    setStatus(Loading);
    QNetworkReply *reply = network->get(QNetworkRequest(url));
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // A reply that is no longer the current one must not touch the image or status of its
        // successor.
        if (reply != m_reply)
            return;
        m_reply = nullptr;
        if (reply->error() != QNetworkReply::NoError) {
            setStatus(Error);
            return;
        }
        finish(QImage::fromData(reply->readAll()));
    });
}

void RoundedImage::finish(const QImage &image)
{
    m_image = image;
    setStatus(image.isNull() ? Error : Ready);
    update();
}

void RoundedImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box(0, 0, width(), height());
    // Scale to cover: the shorter side fills the box, the longer one is cut in the middle.
    QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // A 300x200 image in a 100x100 box is drawn at 150x100 from x = -25, losing 25 on either side
    // to the clip.
    QRectF target(
        QPointF(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2),
        scaled);
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(target, m_image);
}

} // namespace tamiro
