#include "shell/connection_banner_state.h"

#include "format/connection_text.h"
#include "providers/provider_container.h"
#include "providers/realtime_providers.h"
#include "services/log.h"

namespace tamiro {

ConnectionBannerState::ConnectionBannerState(ProviderContainer *container, QObject *parent)
    : ScreenState(container, parent)
{
    m_grace.setSingleShot(true);
    m_grace.setInterval(defaultGraceMs);
    connect(&m_grace, &QTimer::timeout, this, [this] { setShown(true); });
}

QString ConnectionBannerState::text() const
{
    return connection_text::lostBanner();
}

void ConnectionBannerState::setGraceMs(int ms)
{
    if (ms == m_grace.interval())
        return;
    m_grace.setInterval(ms);
    emit graceMsChanged();
}

void ConnectionBannerState::onStart()
{
    try {
        m_realtime = container()->read(realtimeServiceProvider);
    } catch (const std::exception &error) {
        logError(QStringLiteral("Realtime"), QStringLiteral("banner has no realtime client"),
                 error);
        return;
    }
    connect(m_realtime.get(), &RealtimeService::connectionStateChanged, this,
            &ConnectionBannerState::onStateChanged);
    onStateChanged(m_realtime->connectionState());
}

void ConnectionBannerState::onStateChanged(RealtimeService::ConnectionState state)
{
    using State = RealtimeService::ConnectionState;
    // Lost: a connection that was up is not, and the client is trying to get it back (not
    // signed out, not a first connection still coming up).
    const bool lost =
        m_realtime->hasConnectedBefore() && !m_realtime->isClosed() && state != State::Connected;
    if (!lost) {
        m_grace.stop();
        setShown(false);
    } else if (!m_shown && !m_grace.isActive()) {
        m_grace.start();
    }
}

void ConnectionBannerState::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

} // namespace tamiro
