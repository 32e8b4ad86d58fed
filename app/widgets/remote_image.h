#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tamiro {

class AttachmentFetcher;
class ProviderContainer;

// A picture fetched over the network (or read from a local file or resource) and painted
// scaled to fit or to cover the item, optionally clipped to rounded corners (a circle when the
// radius is half the size; Qt Quick 6.4 has no rounded clip of its own without extra effect
// modules). With `authorized`, the signed-in user's bearer token goes along, as attachment
// downloads need it; the stored token is read anew for each source. `imageSize` is the
// picture's natural size, so a view can size its tile to it. The bytes are decoded on a worker
// thread, no larger than `sourceSize` (in device pixels; empty: the picture's own size), so a
// timeline of photographs scrolls without decoding full-size pictures on the GUI thread.
class RemoteImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(bool authorized READ authorized WRITE setAuthorized NOTIFY authorizedChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY statusChanged)
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceSizeChanged)

public:
    // WaitingForToken: an authorized picture without a stored token (yet); Loading: the
    // request is out.
    enum Status { Null, WaitingForToken, Loading, Ready, Error };
    Q_ENUM(Status)
    // Cover: the shorter side fills the item, the longer one is cut in the middle, and the
    // corners are the item's. Fit: the whole picture, centred, with the corners its own.
    enum FillMode { Cover, Fit };
    Q_ENUM(FillMode)

    explicit RemoteImage(QQuickItem *parent = nullptr);
    ~RemoteImage() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    bool authorized() const { return m_authorized; }
    void setAuthorized(bool authorized);
    Status status() const { return m_status; }
    QSize imageSize() const { return m_naturalSize; }
    QSize sourceSize() const { return m_sourceSize; }
    void setSourceSize(const QSize &size);

    // The container whose token store authorized pictures use; null: the application's
    // (AppScope).
    void setContainer(ProviderContainer *container);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void radiusChanged();
    void fillModeChanged();
    void authorizedChanged();
    void statusChanged();
    void sourceSizeChanged();

protected:
    void componentComplete() override;

private:
    void load();
    AttachmentFetcher *fetcher();
    void show(const QByteArray &bytes);
    void showDecoded(quint64 generation, const QImage &image, const QSize &natural);
    void setStatus(Status status);

    QUrl m_source;
    qreal m_radius = 0;
    FillMode m_fillMode = Cover;
    bool m_authorized = false;
    Status m_status = Null;
    QImage m_image;
    QSize m_naturalSize;
    QSize m_sourceSize;
    // Counts loads, so a decode that finishes after the next load began is dropped.
    quint64 m_generation = 0;
    QPointer<ProviderContainer> m_container;
    std::unique_ptr<AttachmentFetcher> m_fetcher;
};

} // namespace tamiro
