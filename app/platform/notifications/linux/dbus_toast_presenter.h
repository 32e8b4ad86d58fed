#pragma once

#include "platform/notifications/toast_presenter.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

namespace tamiro {

// Toasts through the desktop notification service (org.freedesktop.Notifications) on the
// session bus. The "default" action (a click on the toast) comes back as ActionInvoked and
// is routed to the activation handler with the toast's payload.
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
    Options m_options;
    QDBusConnection m_bus;
    ActivationHandler m_handler;
    QHash<uint, NotificationPayload> m_payloads;
};

} // namespace tamiro
