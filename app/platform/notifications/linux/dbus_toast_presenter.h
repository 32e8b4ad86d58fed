#pragma once

#include "platform/notifications/toast_presenter.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tamiro {

// Toasts through the desktop notification service (org.freedesktop.Notifications) on the
// session bus. The "default" action (a click on the toast) comes back as ActionInvoked and
// is routed to the activation handler with the toast's payload. A server that reads the body
// as markup ("body-markup") gets it escaped, so a message is shown as typed and cannot add
// links or images to the toast.
class DBusToastPresenter : public QObject, public ToastPresenter {
    Q_OBJECT
public:
    struct Options {
        QString applicationName; // shown by the notification centre
        QString desktopEntry;    // the .desktop file name without its suffix (appIdentifier)
        QString iconName;        // icon name or file URL; empty for none
    };

    explicit DBusToastPresenter(Options options,
                                QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject *parent = nullptr);

    void registerActivation(ActivationHandler handler) override;
    void show(const ToastRequest &toast) override;

    // Toasts shown and not yet closed or activated (their payloads are kept until then).
    int pendingCount() const { return int(m_payloads.size()); }

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void askCapabilities();
    void send(const ToastRequest &toast);

    Options m_options;
    QDBusConnection m_bus;
    ActivationHandler m_handler;
    QHash<uint, NotificationPayload> m_payloads;
    // The server's capabilities once it has answered; toasts wait for the answer.
    std::optional<QStringList> m_capabilities;
    bool m_askingCapabilities = false;
    QList<ToastRequest> m_waiting;
};

} // namespace tamiro
