#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkReply;

namespace tamiro {

class ProviderContainer;

// An attachment image fetched with the signed-in user's bearer token (attachment downloads
// need it, so a plain Image cannot load them). The stored token is read anew each time a
// source is set. The picture is scaled to fit inside the item without cropping and clipped
// to rounded corners; `imageSize` gives its natural size so the view can size the tile.
class AuthorizedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY statusChanged)

public:
    // WaitingForToken: no stored token (yet); Loading: the request is out.
    enum Status { Null, WaitingForToken, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit AuthorizedImage(QQuickItem *parent = nullptr);
    ~AuthorizedImage() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    Status status() const { return m_status; }
    QSize imageSize() const { return m_image.size(); }

    // The container whose token store is used; null: the application's (AppScope).
    void setContainer(ProviderContainer *container);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void radiusChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void request(const QUrl &url, const QString &token, quint64 generation);
    void setStatus(Status status);

    QUrl m_source;
    qreal m_radius = 0;
    Status m_status = Null;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
    QPointer<ProviderContainer> m_container;
    // Bumped by every load so a token read or reply for an older source is dropped.
    quint64 m_generation = 0;
};

} // namespace tamiro
