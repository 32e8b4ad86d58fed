#pragma once

#include <QObject>
#include <QString>

namespace tamiro {

// Tells the parts that keep a connection (the realtime client, the start-up sign-in check)
// that trying again now is worth it: the network came back or the machine woke from sleep.
// The platform seams feed it (`QNetworkInformation` where a backend exists; on Linux the login
// manager's end of sleep; the application lifecycle leaving its suspended state); tests call
// `notifyReachable` themselves.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityMonitor(QObject *parent = nullptr);

    // The process-wide monitor; watches the platform from its first use on.
    static ConnectivityMonitor *instance();

    // Starts listening to the platform's network information, if it offers any (on a machine
    // without a backend nothing ever arrives from there, and that is fine). Returns whether
    // a backend was loaded.
    bool watchPlatform();

    // The network is up again, or the machine woke; `reason` goes into the log line.
    void notifyReachable(const QString &reason);

signals:
    void reachable(const QString &reason);

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    bool m_watching = false;
    bool m_hasBackend = false;
};

} // namespace tamiro
