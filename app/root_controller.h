#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace tamiro {

class IdleDetector;
class ProviderContainer;
class Router;
class Subscription;
class WindowsNotifier;

// The logic of the application root (TamiroApp.qml): the router it shows, the activity hooks
// for idle detection, the unread total for the taskbar overlay, and the handlers that turn
// notification taps and push taps into navigation.
class RootController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *router READ routerObject CONSTANT)
    // The shared state container, handed to the home shell.
    Q_PROPERTY(QObject *container READ containerObject CONSTANT)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    // The seams the desktop notifier and the idle detector plug into.
    // Hooks left empty use the notifier of the home shell options (the process-wide
    // WindowsNotifier unless a test overrides it).
    struct Hooks {
        // Draws or removes the unread overlay on the taskbar button.
        std::function<void(qint64 total)> updateAppBadge;
        // The user did something (pointer press, drag, wheel, key); by default the idle
        // detector hears of it.
        std::function<void()> recordActivity;
        // Brings the main window forward (a toast was tapped).
        std::function<void()> showWindow;
        // Stops the taskbar button flashing.
        std::function<void()> stopFlash;
    };

    // QML-created roots use the application's container.
    explicit RootController(QObject *parent = nullptr);
    RootController(ProviderContainer *container, QObject *parent = nullptr);
    ~RootController() override;

    static void setDefaultHooks(Hooks hooks);
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    Router *router() const;
    QObject *routerObject() const;
    QObject *containerObject() const;
    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // A tapped notification: open its room when it names one (failures ignored).
    Q_INVOKABLE void openFromNotification(const QVariantMap &payload);
    // A tapped toast: like a notification, then show the window and stop the flashing.
    Q_INVOKABLE void openFromToast(const QVariantMap &payload);
    // A navigation asked for by a page (failures ignored).
    Q_INVOKABLE void go(const QString &location);

signals:
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installNotificationHandlers();
    WindowsNotifier &notifier() const;
    void updateAppBadge(qint64 total);
    void recordActivity();

    QPointer<ProviderContainer> m_container;
    QPointer<QQuickWindow> m_window;
    Hooks m_hooks;
    std::unique_ptr<Subscription> m_unreadSubscription;
    std::shared_ptr<IdleDetector> m_idleDetector;
    QMetaObject::Connection m_frameConnection;
};

} // namespace tamiro
