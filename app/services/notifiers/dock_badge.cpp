/*
 * Accepts a badge count, ignores it and finishes without suspending.
 */
#include "dock_badge.h"

namespace tamiro {

QCoro::Task<> DockBadge::setBadge(int count)
{
    Q_UNUSED(count);
    co_return;
}

} // namespace tamiro
