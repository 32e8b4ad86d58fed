/*
 * Keeps the channel name and tap handler of a shared notifier and turns a reported tap into a text
 * payload for that handler. Calls are dropped until ensureInitialized has run, and later runs keep
 * the first name.
 */
#include "desktop_notifier.h"

#include <QVariantMap>

namespace tamiro {

DesktopNotifier &DesktopNotifier::instance()
{
    static DesktopNotifier notifier;
    return notifier;
}

void DesktopNotifier::ensureInitialized(const QString &appIdentifier)
{
    if (m_initialized)
        return;
    m_initialized = true;
    m_channelName = appIdentifier + QStringLiteral("/notify");
}

void DesktopNotifier::handleChannelCall(const QString &method, const QVariant &argument)
{
    if (!m_initialized || method != QLatin1String("onNotificationTap"))
        return;
    if (argument.typeId() != QMetaType::QVariantMap && argument.typeId() != QMetaType::QVariantHash)
        return;
    NotificationPayload payload;
    const QVariantMap map = argument.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        payload.insert(it.key(), it.value().toString());
    if (!m_tapHandler)
        return;
    // A copy, so the handler may replace itself while running; its exceptions end here.
    const NotificationTapHandler handler = m_tapHandler;
    try {
        handler(payload);
    } catch (...) {
    }
}

QCoro::Task<bool> DesktopNotifier::isFocused()
{
    co_return true;
}

} // namespace tamiro
