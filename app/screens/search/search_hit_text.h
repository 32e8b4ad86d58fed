#pragma once

// What a row of the message search shows, and where a hit leads.

#include "models/message_search_hit.h"

#include <QString>

#include <optional>

namespace tamiro {

// Fewer characters (after trimming) than this are not searched.
inline constexpr int kMinSearchLength = 2;

// The author's name + " in " + the room's name, or "(DM)" for a room without a name.
QString searchHitTitle(const MessageSearchHit &hit);
// "M/d HH:mm" in local time; "" without a time.
QString searchHitTime(const MessageSearchHit &hit);
// "/rooms/<room>?message_id=<id>"; none when the hit names no room (or no message).
std::optional<QString> searchHitLocation(const MessageSearchHit &hit);
// The grey text of an empty list, decided on the text as typed (not trimmed).
QString searchEmptyText(const QString &typed);

} // namespace tamiro
