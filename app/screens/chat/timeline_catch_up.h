#pragma once

#include "models/chat_message.h"
#include "screens/chat/timeline_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tamiro {

class MobileApiService;

// How far a catch-up reads back. Pages newer than everything held fill the gap; pages that reach
// into the held part re-read it, so that edits, deletions, reactions, pins and poll tallies made
// meanwhile show. When either limit is reached, what is held below the read goes (it is stale and
// loads again when the user scrolls back).
struct CatchUpLimits {
    int gapPages = 10;
    int rereadPages = 10;
};

// What a catch-up read, ready for TimelineModel::merge().
struct CatchUpRead {
    QList<ChatMessage> messages; // oldest first, without a hole up to the newest
    TimelineModel::OlderHeld older = TimelineModel::OlderHeld::Keep;
    std::optional<bool> hasMore; // older pages remain; none: as before
    int pages = 0;
};

// The ids a timeline held when the catch-up began (none: nothing held).
struct HeldSpan {
    std::optional<qint64> oldest;
    std::optional<qint64> newest;
};

// Reads a room's messages from the newest page back ("before_id") until a page reaches the
// oldest held message, the conversation's start or a limit. Failures are the API's.
QCoro::Task<CatchUpRead> readSinceHeld(std::shared_ptr<MobileApiService> api, QString tenant,
                                       qint64 roomId, HeldSpan held, CatchUpLimits limits = {});

} // namespace tamiro
