#pragma once

#include <QJsonObject>

#include <optional>

namespace tamiro {

// How far one member of a room has read: the id of the last message they have seen there.
struct ReadReceipt {
    qint64 userId = 0;
    qint64 lastReadMessageId = 0;

    // Both ids are read leniently (as every record reads its ids); none when either is
    // missing or unreadable, so one odd entry never costs the others.
    static std::optional<ReadReceipt> fromJson(const QJsonObject &json);

    friend bool operator==(const ReadReceipt &, const ReadReceipt &) = default;
};

} // namespace tamiro
