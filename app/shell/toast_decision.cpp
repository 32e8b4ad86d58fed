/*
 * Turns the data of a message event into a toast or into nothing, keeping no state: what it knows
 * of the user, rooms and window comes in through Inputs. decide() first runs its early returns (no
 * message, own message, notify level, room already on view) and only then builds title, body and
 * payload. summarize() sends each event through decide() and folds the results into one toast. Ids
 * go through parseInt() and stay optional, so a missing id is handled apart from a real one.
 */
#include "shell/toast_decision.h"

#include "models/parse.h"
#include "shell/shell_text.h"

#include <QJsonArray>

#include <cmath>

namespace tamiro::shell {

namespace {

bool mentions(const QJsonObject &message, std::optional<qint64> ownUserId)
{
    const QJsonValue ids = message.value(QStringLiteral("mentioned_user_ids"));
    // The check for a known own id matters: an entry that does not parse would otherwise equal an
    // empty ownUserId, since two empty optionals compare equal, and count as a mention.
    if (!ids.isArray() || !ownUserId)
        return false;
    const QJsonArray list = ids.toArray();
    for (const QJsonValue &id : list) {
        if (parseInt(id) == ownUserId)
            return true;
    }
    return false;
}

// JSON scalars as the text a person would read; objects and arrays give nothing.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers go through qint64 because QString::number(double) keeps six significant
        // digits: 1234567 would read "1.23457e+06". The 1e15 bound keeps the cast well within
        // range.
        if (number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

std::optional<Room> findRoom(qint64 id, const ToastDecision::Inputs &inputs)
{
    // The rooms list is searched before the DMs, so it wins if both hold the id. Pointers spare
    // copying the lists.
    for (const QList<Room> *list : {&inputs.rooms, &inputs.dms}) {
        for (const Room &room : *list) {
            if (room.id() == id)
                return room;
        }
    }
    return std::nullopt;
}

} // namespace

bool ToastDecision::isOwnMessage(const QJsonObject &eventData, std::optional<qint64> ownUserId)
{
    const QJsonObject message = eventData.value(QStringLiteral("message")).toObject();
    const std::optional<qint64> sender = parseInt(message.value(QStringLiteral("user_id")));
    // False while either id is unknown, so such a message goes on to the other checks in decide().
    return sender && ownUserId && *sender == *ownUserId;
}

std::optional<PlannedToast> ToastDecision::decide(const QJsonObject &eventData,
                                                  const Inputs &inputs)
{
    const QJsonValue messageValue = eventData.value(QStringLiteral("message"));
    if (!messageValue.isObject())
        return std::nullopt;
    const QJsonObject message = messageValue.toObject();
    if (isOwnMessage(eventData, inputs.ownUserId))
        return std::nullopt;

    const std::optional<qint64> roomId = parseInt(message.value(QStringLiteral("chat_room_id")));
    const std::optional<Room> room = roomId ? findRoom(*roomId, inputs) : std::nullopt;
    // An unknown room, or one without a level, counts as "all" and is not silenced.
    const QString level =
        room && room->notifyLevel() ? *room->notifyLevel() : QStringLiteral("all");
    // Used twice: to pass the "mention" level below and to set the flash, so at level "all" a
    // message without a mention toasts but does not flash.
    const bool mentioned = mentions(message, inputs.ownUserId);
    if (level == QLatin1String("none"))
        return std::nullopt;
    if (level == QLatin1String("mention") && !mentioned)
        return std::nullopt;

    // The user is looking at that room.
    if (inputs.windowFocused && roomId && inputs.openRoomId == roomId)
        return std::nullopt;

    const QJsonValue user = message.value(QStringLiteral("user"));
    const QString sender =
        user.isObject() ? textOf(user.toObject().value(QStringLiteral("name"))) : QString();

    // A body that is an object, array or null comes out of textOf() empty and ends up with the
    // attachment text.
    QString body = trimForBanner(textOf(message.value(QStringLiteral("body"))));
    if (body.isEmpty())
        body = attachmentOnlyText();

    QString label;
    if (!room)
        label = unknownRoomLabel();
    else if (room->type() == QLatin1String("direct"))
        label = sender;
    else
        label = room->displayName();
    // In a direct room the label is the sender, so the prefix drops out and the name shows once.
    // Sender "Aki" in room "Team" gives "[Team] Aki".
    const QString title =
        label != sender ? QStringLiteral("[") + label + QStringLiteral("] ") + sender : sender;

    const std::optional<qint64> messageId = parseInt(message.value(QStringLiteral("id")));
    PlannedToast toast;
    toast.title = title;
    toast.body = body;
    // Both keys are inserted even when an id is missing; the value is then an empty string.
    toast.payload.insert(QStringLiteral("room_id"), roomId ? QString::number(*roomId) : QString());
    toast.payload.insert(QStringLiteral("message_id"),
                         messageId ? QString::number(*messageId) : QString());
    toast.flash = mentioned;
    return toast;
}

std::optional<PlannedToast> ToastDecision::summarize(const QList<QJsonObject> &eventData,
                                                     const Inputs &inputs)
{
    std::optional<PlannedToast> newest;
    int count = 0;
    bool flash = false;
    for (const QJsonObject &data : eventData) {
        std::optional<PlannedToast> toast = decide(data, inputs);
        if (!toast)
            continue;
        ++count;
        flash = flash || toast->flash;
        // Each toast replaces the one before, so the last left is the newest only if the events
        // come oldest first.
        newest = std::move(toast);
    }
    if (newest && count > 1) {
        // Three events of which decide() drops one give a count of 2 before the newest body. A
        // single toast stays exactly as decide() made it.
        newest->body = summaryCountText(count) + newest->body;
        newest->flash = flash;
    }
    return newest;
}

} // namespace tamiro::shell
