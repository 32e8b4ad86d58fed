#pragma once

// Small readers shared by the desktop shell and its sidebar.

#include "format/badge_text.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace tamiro::shell {

// The room a location shows: the digits of "/rooms/<id>" at the start of its path (the query
// is ignored). "/rooms/12/tasks" gives 12, "/rooms/new" none.
std::optional<qint64> extractRoomId(const QString &location);

// Whitespace runs collapsed to one space, both ends trimmed, cut to 140 UTF-16 code units
// followed by "..." when longer.
QString trimForBanner(const QString &text);

// An id that may arrive as a number or as decimal text: an integral number as is, another
// number truncated, text parsed as a decimal integer; anything else (or text that does not
// parse) is none.
std::optional<qint64> asInt(const QJsonValue &value);

// The badge rule lives with the other formats; the sidebar's tenant switcher reads it here.
using format::unreadBadgeText;

} // namespace tamiro::shell
