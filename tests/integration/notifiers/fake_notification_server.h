/*
 * Plays the desktop's notification service on a D-Bus connection handed in by the test. Once
 * start() has claimed the path and the name, incoming Notify calls are numbered and stored for the
 * test to inspect. The test then sends signals back with those ids, as a desktop would after a
 * click or a dismissal.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A desktop notification service (org.freedesktop.Notifications) on its own bus connection:
// records every Notify call and can activate or close what it has shown.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Notify() fills this by position, so the fields must stay in the order of its arguments, with
    // the id in front.
    struct Notification {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit FakeNotificationServer(QDBusConnection connection)
        : m_connection(std::move(connection))
    {
    }

    bool start()
    {
        // The object comes first, so a client that sees the name can already call it.
        // ExportAllSlots is what makes the public slots below reachable from the bus.
        return m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                           QDBusConnection::ExportAllSlots) &&
               m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    void stop()
    {
        m_connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    QList<Notification> received;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

    // What a notification server sends when the user clicks a toast (or one of its actions).
    void invokeAction(uint id, const QString &actionKey)
    {
        // The id is not checked against received, so a test can also signal for a toast that was
        // never shown.
        QDBusMessage signal = makeSignal(QStringLiteral("ActionInvoked"));
        signal << id << actionKey;
        m_connection.send(signal);
    }
    void close(uint id, uint reason)
    {
        QDBusMessage signal = makeSignal(QStringLiteral("NotificationClosed"));
        signal << id << reason;
        m_connection.send(signal);
    }

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout)
    {
        // Every call gets a new id, starting at 101, even when replacesId names an earlier toast.
        Notification n{++m_lastId, appName, replacesId, icon,   summary,
                       body,       actions, hints,      timeout};
        received.append(n);
        return n.id;
    }
    QStringList GetCapabilities() { return capabilities; }
    // Reason 3 is the specification's code for a toast closed through this call.
    void CloseNotification(uint id) { close(id, 3); }

private:
    QDBusMessage makeSignal(const QString &name)
    {
        return QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                          QStringLiteral("org.freedesktop.Notifications"), name);
    }

    QDBusConnection m_connection;
    uint m_lastId = 100; // not 1, so a test cannot confuse ids with toast counters
};
