#include "dbus_toast_presenter.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace tamiro {

namespace {

const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";
const char kInterface[] = "org.freedesktop.Notifications";

// The server's own expiry; -1 lets the desktop decide how long the toast stays visible.
constexpr int kDefaultExpiry = -1;

} // namespace

DBusToastPresenter::DBusToastPresenter(Options options, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_bus(std::move(bus))
{
}

void DBusToastPresenter::registerActivation(ActivationHandler handler)
{
    m_handler = std::move(handler);
    if (!m_bus.isConnected())
        return;
    // Signals are matched on the well-known name, so a notification server that starts later
    // (or restarts) still reaches us.
    m_bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                  QString::fromLatin1(kInterface), QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                  QString::fromLatin1(kInterface), QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void DBusToastPresenter::show(const ToastRequest &toast)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    QVariantMap hints;
    if (!m_options.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), m_options.desktopEntry);
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // Servers have no tags; keep ours visible for diagnostics and tests.
    hints.insert(QStringLiteral("x-tamiro-tag"), toast.tag);
    // replaces_id 0: every toast is a new entry and none replaces an earlier one.
    call << m_options.applicationName << uint(0) << m_options.iconName << toast.title << toast.body
         << QStringList{QStringLiteral("default"), QStringLiteral("開く")} << hints
         << kDefaultExpiry;

    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const NotificationPayload payload = toast.payload;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, payload](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                QDBusPendingReply<uint> reply = *w;
                // No server, or it refused: the toast is simply not shown.
                if (reply.isError())
                    return;
                m_payloads.insert(reply.value(), payload);
            });
}

void DBusToastPresenter::onActionInvoked(uint id, const QString &actionKey)
{
    // Ids of other applications' notifications are not in the table.
    const auto it = m_payloads.constFind(id);
    if (it == m_payloads.cend())
        return;
    if (actionKey != QLatin1String("default"))
        return;
    QVariantMap payload;
    for (auto p = it->cbegin(); p != it->cend(); ++p)
        payload.insert(p.key(), p.value());
    if (m_handler)
        m_handler(payload);
}

void DBusToastPresenter::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // Servers send ActionInvoked before closing an activated toast, so the payload is no
    // longer needed.
    m_payloads.remove(id);
}

} // namespace tamiro
