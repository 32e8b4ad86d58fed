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
    if (m_capabilities) {
        send(toast);
        return;
    }
    m_waiting.append(toast);
    askCapabilities();
}

void DBusToastPresenter::askCapabilities()
{
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
        QStringLiteral("GetCapabilities"));
    // The toasts waiting now are the ones this question is for.
    const qsizetype askedFor = m_waiting.size();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, askedFor](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                m_askingCapabilities = false;
                QDBusPendingReply<QStringList> reply = *w;
                if (reply.isError()) {
                    // No server: those toasts are not shown (as a failed Notify would leave
                    // them); toasts that came later ask again.
                    m_waiting.remove(0, std::min(askedFor, m_waiting.size()));
                    if (!m_waiting.isEmpty())
                        askCapabilities();
                    return;
                }
                m_capabilities = reply.value();
                const QList<ToastRequest> waiting = std::exchange(m_waiting, {});
                for (const ToastRequest &toast : waiting)
                    send(toast);
            });
}

void DBusToastPresenter::send(const ToastRequest &toast)
{
    // Markup servers read "&", "<" and ">" as markup; everything else is plain text.
    const bool markup =
        m_capabilities && m_capabilities->contains(QStringLiteral("body-markup"));
    QString body = toast.body;
    if (markup) {
        body.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
        body.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
        body.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    }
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
    call << m_options.applicationName << uint(0) << m_options.iconName << toast.title << body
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
