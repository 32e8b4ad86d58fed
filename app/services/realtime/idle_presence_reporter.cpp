/*
 * Sends the away flag along two paths: a change goes at once to the realtime client and then to
 * the service, while a timer repeats only the service report. Both look the realtime client up
 * first and skip their step when there is none. Stopping is final: the flag it sets is never
 * cleared, so a later start() does nothing.
 */
#include "idle_presence_reporter.h"

#include "services/mobile_api_service.h"
#include "services/realtime/idle_detector.h"
#include "services/realtime/realtime_service.h"

#include <QCoroTask>

namespace tamiro {

IdlePresenceReporter::IdlePresenceReporter(IdleDetector &detector, RealtimeLookup realtime,
                                           MobileApiService &api,
                                           std::chrono::milliseconds reportInterval,
                                           QObject *parent)
    : QObject(parent)
    , m_detector(&detector)
    , m_realtime(std::move(realtime))
    , m_api(api)
{
    m_reportTimer.setInterval(reportInterval);
    connect(&m_reportTimer, &QTimer::timeout, this, [this] {
        if (m_detector)
            report(m_detector->isAway());
    });
    connect(&detector, &IdleDetector::awayChanged, this, &IdlePresenceReporter::onAwayChanged);
}

IdlePresenceReporter::~IdlePresenceReporter()
{
    stop();
}

void IdlePresenceReporter::start()
{
    if (m_stopped)
        return;
    m_reportTimer.start();
    // The flag is tested again when this runs because stop() may come in between, and stopping the
    // repeating timer does not cancel this call.
    QTimer::singleShot(0, this, [this] {
        if (!m_stopped && m_detector)
            report(m_detector->isAway());
    });
}

void IdlePresenceReporter::stop()
{
    m_stopped = true;
    m_reportTimer.stop();
    if (m_detector)
        QObject::disconnect(m_detector, nullptr, this, nullptr);
}

void IdlePresenceReporter::adoptRealtime(RealtimeService *realtime)
{
    if (realtime && m_detector)
        realtime->setMyAway(m_detector->isAway());
}

void IdlePresenceReporter::onAwayChanged(bool away)
{
    if (m_stopped)
        return;
    // Calling an empty std::function would throw, so the lookup itself is tested before its
    // result.
    if (RealtimeService *realtime = m_realtime ? m_realtime() : nullptr)
        realtime->setMyAway(away);
    report(away);
}

void IdlePresenceReporter::report(bool away)
{
    RealtimeService *realtime = m_realtime ? m_realtime() : nullptr;
    if (!realtime)
        return;
    // reportPresence never fails; the task runs on by itself.
    m_api.reportPresence(away, realtime->myDeviceId());
}

} // namespace tamiro
