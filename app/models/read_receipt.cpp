/*
 * Turns one JSON map into a ReadReceipt, or none unless both ids can be read.
 */
#include "models/read_receipt.h"

#include "models/parse.h"

namespace tamiro {

std::optional<ReadReceipt> ReadReceipt::fromJson(const QJsonObject &json)
{
    const std::optional<qint64> user = parseInt(json.value(QStringLiteral("user_id")));
    const std::optional<qint64> lastRead =
        parseInt(json.value(QStringLiteral("last_read_message_id")));
    // Tests presence, not value: an id of 0 passes.
    if (!user || !lastRead)
        return std::nullopt;
    return ReadReceipt{*user, *lastRead};
}

} // namespace tamiro
