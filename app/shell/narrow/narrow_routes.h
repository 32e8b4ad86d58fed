#pragma once

// How the narrow shell's app bar reads a location: whether it is one of the tabs' own pages
// (no back button) and where its back button leads when the router has nothing to pop.

#include <QString>

namespace tamiro::shell {

// True for a path (before "?") of no segments or of exactly one of "rooms", "dm", "search",
// "settings", "tenants"; empty segments do not count, so "/rooms/" is "/rooms".
bool isTopLevel(const QString &location);

// The path (before "?") without its last segment, "/" joined; a single segment is its own
// parent and no segment gives "/". "/rooms/12/tasks" -> "/rooms/12" -> "/rooms".
QString parentPathOf(const QString &location);

} // namespace tamiro::shell
