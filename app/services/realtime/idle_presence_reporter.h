#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tamiro {

class IdleDetector;
class MobileApiService;
class RealtimeService;

// Passes the idle detector's away flag on: every change goes to the realtime client (which
// announces it to the user's other clients and to everyone on "presence-online") and is
// reported to the tenant service; the service also gets a report right after start and then
// every minute, signed in or not. Report failures are ignored.
//
// The realtime client is looked up at each use because a new sign-in gets a new client; the
// device id reported is that client's, the same one it announces.
class IdlePresenceReporter : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultReportInterval{60000};

    using RealtimeLookup = std::function<RealtimeService *()>;

    IdlePresenceReporter(IdleDetector &detector, RealtimeLookup realtime, MobileApiService &api,
                         std::chrono::milliseconds reportInterval = defaultReportInterval,
                         QObject *parent = nullptr);
    ~IdlePresenceReporter() override;

    // Starts the periodic report and sends the first one in the next turn of the event loop.
    void start();
    void stop();

    // Tells a realtime client that has just been created the current away flag.
    void adoptRealtime(RealtimeService *realtime);

private:
    void onAwayChanged(bool away);
    void report(bool away);

    QPointer<IdleDetector> m_detector;
    RealtimeLookup m_realtime;
    MobileApiService &m_api;
    QTimer m_reportTimer;
    bool m_stopped = false;
};

} // namespace tamiro
