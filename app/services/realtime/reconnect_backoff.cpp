/*
 * Turns a failure count supplied by the caller into a retry delay, keeping no count of its own
 * between calls.
 */
#include "services/realtime/reconnect_backoff.h"

#include <QRandomGenerator>

#include <algorithm>

namespace tamiro {

ReconnectBackoff::ReconnectBackoff(std::chrono::milliseconds base, std::chrono::milliseconds cap,
                                   RandomSource random)
    : m_base(base)
    , m_cap(std::max(cap, base))
    , m_random(std::move(random))
{
}

std::chrono::milliseconds ReconnectBackoff::delay(int failures) const
{
    if (failures <= 0)
        return m_base;
    // Doubling stops at the cap; the loop bound keeps the shift from overflowing.
    qint64 nominal = m_base.count();
    for (int i = 0; i < failures && nominal < m_cap.count(); ++i)
        nominal *= 2;
    // With base 5000, cap 60000 and four failures, doubling reaches 80000 and is cut to 60000
    // here.
    nominal = std::min(nominal, qint64(m_cap.count()));

    double r = m_random ? m_random() : QRandomGenerator::global()->generateDouble();
    r = std::clamp(r, 0.0, 1.0);
    const qint64 jitter = qint64(double(nominal) / 4.0 * r);
    // Jitter could undercut a base close to the cap: with base 5000, 6000 minus 1500 is raised to
    // 5000.
    return std::chrono::milliseconds(std::max(nominal - jitter, qint64(m_base.count())));
}

} // namespace tamiro
