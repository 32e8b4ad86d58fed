#pragma once

// The conversation header's rules: the subtitle under a room's name, the online dot, the
// narrow layout's menu and where "back" leads. Pure functions of the room detail and the
// presence sets, so the header can follow every change of them.

#include "models/room.h"

#include <QSet>
#include <QString>
#include <QVariantList>

namespace tamiro::chat_header {

// Direct room: "オンライン", "離席中" or "オフライン" for the partner. Group DM:
// "グループDM (N人) ・ オンライン M" (M partners online). Otherwise "グループチャット (N人)".
QString subtitleFor(const Room &room, int memberCount, const QSet<qint64> &online,
                    const QSet<qint64> &away);

// A direct room whose partner is online.
bool shouldShowOnlineDot(const Room &room, const QSet<qint64> &online);

// The narrow layout's menu, in order: [{text, value, route}]. `route` is the location to go
// to, or "" for the entries the screen handles itself ("members", "settings", "poll").
QVariantList menuEntries(const Room &room, int memberCount, qint64 roomId);

// "/dm" for direct rooms and group DMs, "/rooms" otherwise.
QString backTarget(const Room &room);

// "# name" for groups in the wide layout, the bare name otherwise.
QString title(const Room &room, bool wide);

} // namespace tamiro::chat_header
