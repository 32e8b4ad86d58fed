#include "emoji_image.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <cmath>

namespace tamiro {

namespace {

struct Drawn {
    QImage image; // in device pixels, its device pixel ratio set
    QSizeF size;  // in logical pixels
};

// Every emoji drawn so far, by text, pixel size and device pixel ratio. A chat uses a few
// dozen emoji at one or two sizes, so nothing is ever dropped.
// Called on the GUI thread only.
Drawn drawn(const QString &emoji, int pixelSize, qreal dpr)
{
    static QHash<QString, Drawn> cache;
    const QString key =
        emoji + u'|' + QString::number(pixelSize) + u'|' + QString::number(dpr, 'g', 3);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;

    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    const QFontMetricsF metrics(font);
    Drawn d;
    d.size = QSizeF(std::ceil(metrics.horizontalAdvance(emoji)), std::ceil(metrics.height()));
    if (!d.size.isEmpty()) {
        d.image = QImage((d.size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        d.image.setDevicePixelRatio(dpr);
        d.image.fill(Qt::transparent);
        QPainter painter(&d.image);
        painter.setFont(font);
        painter.drawText(QPointF(0, metrics.ascent()), emoji);
    }
    return *cache.insert(key, d);
}

} // namespace

EmojiImage::EmojiImage(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void EmojiImage::setEmoji(const QString &emoji)
{
    if (m_emoji == emoji)
        return;
    m_emoji = emoji;
    refresh();
    emit emojiChanged();
}

void EmojiImage::setPixelSize(int pixelSize)
{
    if (m_pixelSize == pixelSize || pixelSize <= 0)
        return;
    m_pixelSize = pixelSize;
    refresh();
    emit pixelSizeChanged();
}

void EmojiImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        refresh();
    QQuickItem::itemChange(change, value);
}

void EmojiImage::refresh()
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const Drawn d = m_emoji.isEmpty() ? Drawn() : drawn(m_emoji, m_pixelSize, dpr);
    m_image = d.image;
    m_imageSize = d.size;
    setImplicitSize(d.size.width(), d.size.height());
    m_textureStale = true;
    update();
}

QSGNode *EmojiImage::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_image.isNull() || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_textureStale = true;
    }
    if (m_textureStale) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_textureStale = false;
    }
    node->setFiltering(QSGTexture::Linear);
    // Centred in the item at its natural size, whatever size the layout gives it.
    const QSizeF size = m_imageSize;
    node->setRect(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                         size));
    return node;
}

} // namespace tamiro
