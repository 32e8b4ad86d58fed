#pragma once

// Unread sums (kept, recomputed on every change of their inputs). They never fail: a list in
// error without previous data counts as empty, and a list fetched again counts with its
// previous data so badges do not drop to 0 meanwhile.

#include "providers/provider.h"

namespace tamiro {

// Unread messages of the "group" rooms of the room list.
extern const Provider<qint64> groupUnreadProvider;
// Unread messages of every room of the DM list.
extern const Provider<qint64> dmUnreadProvider;
// Unread counts of the signed-in user's other tenants (all tenants without a current one;
// 0 while loading or signed out). The current tenant's own count comes from the lists.
extern const Provider<qint64> otherTenantsUnreadProvider;
// The sum of the three: taskbar overlay and shell badges.
extern const Provider<qint64> totalUnreadProvider;

} // namespace tamiro
