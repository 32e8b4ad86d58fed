#pragma once

#include "screens/screen_state.h"
#include "services/realtime/realtime_service.h"

#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tamiro {

// Whether the strip "the connection was lost" shows at the top of the page: only once a
// connection that was up has been gone for a moment (a blip that comes back at once never
// shows), and no longer than until it is back. The strip never blocks the page.
class ConnectionBannerState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString text READ text CONSTANT)
    // How long a loss lasts before it shows; tests shorten it.
    Q_PROPERTY(int graceMs READ graceMs WRITE setGraceMs NOTIFY graceMsChanged)

public:
    static constexpr int defaultGraceMs = 3000;

    explicit ConnectionBannerState(ProviderContainer *container = nullptr,
                                   QObject *parent = nullptr);

    bool shown() const { return m_shown; }
    QString text() const;
    int graceMs() const { return m_grace.interval(); }
    void setGraceMs(int ms);

signals:
    void shownChanged();
    void graceMsChanged();

protected:
    void onStart() override;

private:
    void onStateChanged(RealtimeService::ConnectionState state);
    void setShown(bool shown);

    std::shared_ptr<RealtimeService> m_realtime;
    QTimer m_grace;
    bool m_shown = false;
};

} // namespace tamiro
