/*
 * Turns platform events into one reachable signal that tells listeners to try again now.
 * watchPlatform connects the sources: the application lifecycle, the login manager on Linux, and
 * Qt's network information where a backend loads. The first two report a wake and the last a
 * network that came back; all of them go through notifyReachable, which logs the reason and emits
 * the signal.
 */
#include "services/connectivity_monitor.h"

#include "services/log.h"
#include "services/realtime/idle_lifecycle_source.h"

#include <QCoreApplication>
#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#endif
#include <QNetworkInformation>
#include <QPointer>

namespace tamiro {

namespace {
const QString kTag = QStringLiteral("Connectivity");

bool isUp(QNetworkInformation::Reachability reachability)
{
    // "Site" covers a company network without a route to the internet, where the service
    // may well be.
    return reachability == QNetworkInformation::Reachability::Online ||
           reachability == QNetworkInformation::Reachability::Site;
}
} // namespace

ConnectivityMonitor::ConnectivityMonitor(QObject *parent)
    : QObject(parent)
{
}

ConnectivityMonitor *ConnectivityMonitor::instance()
{
    // The application object owns the monitor. The QPointer turns null when the monitor is
    // destroyed, so a later call creates a new one instead of returning a dangling pointer.
    static QPointer<ConnectivityMonitor> monitor;
    if (!monitor) {
        monitor = new ConnectivityMonitor(QCoreApplication::instance());
        monitor->watchPlatform();
    }
    return monitor;
}

bool ConnectivityMonitor::watchPlatform()
{
    // A second call returns the earlier result without connecting again; doubled connections would
    // report each event twice.
    if (m_watching)
        return m_hasBackend;
    m_watching = true;

    // Leaving the suspended state is the wake seam the application lifecycle offers.
    connect(
        IdleLifecycleSource::instance(), &IdleLifecycleSource::stateChanged, this,
        [this, last = IdleLifecycleSource::instance()->state()](AppLifecycleState state) mutable {
            // Only a step out of Paused into a running state is a wake; Paused to Detached is not.
            // The lambda keeps the previous state in its own mutable copy.
            const bool woke = last == AppLifecycleState::Paused &&
                              state != AppLifecycleState::Paused &&
                              state != AppLifecycleState::Detached;
            last = state;
            if (woke)
                notifyReachable(QStringLiteral("woke up"));
        });

#if defined(Q_OS_LINUX)
    // systemd-logind announces the end of a suspend; without a system bus nothing arrives.
    QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
#endif

    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
        logLine(kTag, QStringLiteral("no network information backend"));
        return false;
    }
    m_hasBackend = true;
    QNetworkInformation *info = QNetworkInformation::instance();
    logLine(kTag, QStringLiteral("watching the network through ") + info->backendName());
    // Reports only the change from down to up. A move from Site to Online stays silent, because
    // both count as up.
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this, wasUp = isUp(info->reachability())](
                QNetworkInformation::Reachability reachability) mutable {
                const bool up = isUp(reachability);
                if (up && !wasUp)
                    notifyReachable(QStringLiteral("network up"));
                wasUp = up;
            });
    return true;
}

void ConnectivityMonitor::onPrepareForSleep(bool sleeping)
{
    // The login manager sends true before the sleep and false after it, so only false is a wake.
    if (!sleeping)
        notifyReachable(QStringLiteral("woke up"));
}

void ConnectivityMonitor::notifyReachable(const QString &reason)
{
    logLine(kTag, reason);
    emit reachable(reason);
}

} // namespace tamiro
