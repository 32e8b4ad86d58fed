#pragma once

#include "platform/notifications/unread_indicator.h"

#include <QDBusConnection>
#include <QString>

namespace tamiro {

// The unread total as the count on the application's launcher entry, where the desktop
// supports it: the com.canonical.Unity.LauncherEntry "Update" signal (Ubuntu dock, KDE Plasma
// task manager, Dash to Dock, ...). Desktops without such a launcher ignore the signal.
class LauncherUnreadIndicator : public UnreadIndicator {
public:
    // `desktopEntry`: the .desktop file name without its suffix (appIdentifier).
    explicit LauncherUnreadIndicator(QString desktopEntry,
                                     QDBusConnection bus = QDBusConnection::sessionBus());

    void setUnreadCount(int count, const QString &description) override;

    static QString objectPath() { return QStringLiteral("/com/tamiro/LauncherEntry"); }
    QString applicationUri() const;

private:
    QString m_desktopEntry;
    QDBusConnection m_bus;
};

} // namespace tamiro
