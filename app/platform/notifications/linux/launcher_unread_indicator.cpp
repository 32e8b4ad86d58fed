#include "launcher_unread_indicator.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace tamiro {

LauncherUnreadIndicator::LauncherUnreadIndicator(QString desktopEntry, QDBusConnection bus)
    : m_desktopEntry(std::move(desktopEntry))
    , m_bus(std::move(bus))
{
}

QString LauncherUnreadIndicator::applicationUri() const
{
    return QStringLiteral("application://") + m_desktopEntry + QStringLiteral(".desktop");
}

void LauncherUnreadIndicator::setUnreadCount(int count, const QString &description)
{
    // Launchers show a number only; the description is for taskbars that speak it.
    Q_UNUSED(description);
    if (!m_bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), qint64(count > 0 ? count : 0));
    properties.insert(QStringLiteral("count-visible"), count > 0);
    signal << applicationUri() << properties;
    m_bus.send(signal);
}

} // namespace tamiro
