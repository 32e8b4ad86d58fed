#pragma once

#include <QImage>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamiro {

// One emoji drawn as a picture. Laying out text with a colour emoji decodes the emoji font's
// compressed bitmap again each time (to learn the glyph's size), which made every reaction
// chip cost as much as a paragraph; this draws each emoji once per size and device pixel
// ratio, keeps the picture for the whole process and only hands it to the scene graph.
// Its size is the emoji's advance and the font's line height at `pixelSize`.
class EmojiImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY emojiChanged)
    Q_PROPERTY(int pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)

public:
    explicit EmojiImage(QQuickItem *parent = nullptr);

    QString emoji() const { return m_emoji; }
    void setEmoji(const QString &emoji);
    int pixelSize() const { return m_pixelSize; }
    void setPixelSize(int pixelSize);

signals:
    void emojiChanged();
    void pixelSizeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void refresh();

    QString m_emoji;
    QImage m_image; // shared with the process-wide cache
    QSizeF m_imageSize;
    int m_pixelSize = 12;
    bool m_textureStale = true;
};

} // namespace tamiro
