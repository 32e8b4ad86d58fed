#pragma once

// Small readers shared by the desktop shell and its sidebar.

#include "format/badge_text.h"

#include <QString>

#include <optional>

namespace tamiro {
class Router;
}

namespace tamiro::shell {

// The room a location shows: the digits of "/rooms/<id>" at the start of its path (the query
// is ignored). "/rooms/12/tasks" gives 12, "/rooms/new" none.
std::optional<qint64> extractRoomId(const QString &location);

// The room the router shows: the room id parameter of its top page (a room or one of its side
// pages); none on every other page, also the not-found page of a location like "/rooms/12abc".
std::optional<qint64> openRoomId(const Router &router);

// Whitespace runs collapsed to one space, both ends trimmed, cut to 140 UTF-16 code units
// followed by "..." when longer.
QString trimForBanner(const QString &text);

// The badge rule lives with the other formats; the sidebar's tenant switcher reads it here.
using format::unreadBadgeText;

} // namespace tamiro::shell
