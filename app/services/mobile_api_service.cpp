/*
 * Turns chat operations on rooms, messages, polls, tasks and settings into HTTP calls under
 * /api/mobile and reads the JSON answers into records. A method builds its path, gathers query,
 * JSON or form data, starts the request on the shared ApiClient and hands the resulting task to a
 * reader coroutine in the anonymous namespace. The methods are plain functions that use their
 * arguments before returning. The readers go on after that return, so they take the task and key
 * by value. A wrong answer shape throws inside the reader and surfaces when the returned task is
 * awaited, except in dndAnswer and ignoreFailure, which swallow it.
 */
#include "services/mobile_api_service.h"

#include "models/json_read_error.h"
#include "models/parse.h"
#include "services/api_client.h"

#include <QJsonArray>

namespace tamiro {

namespace {

// Answers are read here in helpers that take the request already started. Bodies are built
// outside the coroutines (GCC 12 miscompiles braced initialiser lists inside them).

QJsonObject requireObject(const ApiResponse &response)
{
    if (!response.isObject())
        throw JsonReadError("answer", "(body)", "a map");
    // Returned by value, so callers can keep the map after the temporary response in their
    // co_await expression is gone.
    return response.object();
}

// Treats an absent key and an explicit null alike, as an empty list; a value of another type
// throws. For the key "files", both {} and {"files": null} give no entries, while {"files": "x"}
// fails.
QJsonArray listOrNone(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return {};
    if (!value.isArray())
        throw JsonReadError("answer", key.toUtf8().constData(), "a list");
    return value.toArray();
}

// Reads the list at the key into records, in the order of the answer. The whole call fails on the
// first element that is not a map, so a caller gets the complete list or an exception, not a
// shortened one.
template <class T> QCoro::Task<QList<T>> listAt(QCoro::Task<ApiResponse> request, QString key)
{
    const QJsonObject json = requireObject(co_await std::move(request));
    QList<T> out;
    for (const QJsonValue &element : listOrNone(json, key)) {
        if (!element.isObject())
            throw JsonReadError("answer", key.toUtf8().constData(), "a list of maps");
        out.append(T::fromJson(element.toObject()));
    }
    co_return out;
}

// Same checks as listAt, but leaves the maps unread so that the caller can decide what to do with
// an incomplete entry. receiptsAt needs this to drop single entries instead of failing.
QCoro::Task<QList<QJsonObject>> rawMapsAt(QCoro::Task<ApiResponse> request, QString key)
{
    const QJsonObject json = requireObject(co_await std::move(request));
    QList<QJsonObject> out;
    for (const QJsonValue &element : listOrNone(json, key)) {
        if (!element.isObject())
            throw JsonReadError("answer", key.toUtf8().constData(), "a list of maps");
        out.append(element.toObject());
    }
    co_return out;
}

// Read receipts: an entry without both ids is skipped, the others still count.
QCoro::Task<QList<ReadReceipt>> receiptsAt(QCoro::Task<ApiResponse> request, QString key)
{
    QList<ReadReceipt> out;
    for (const QJsonObject &entry : co_await rawMapsAt(std::move(request), key)) {
        if (const std::optional<ReadReceipt> receipt = ReadReceipt::fromJson(entry))
            out.append(*receipt);
    }
    co_return out;
}

// Stricter than listAt: the key must hold a map, so an absent or null value throws too. Use
// recordAtOrEmpty where a missing record is a normal answer.
template <class T> QCoro::Task<T> recordAt(QCoro::Task<ApiResponse> request, QString key)
{
    const QJsonObject json = requireObject(co_await std::move(request));
    const QJsonValue value = json.value(key);
    if (!value.isObject())
        throw JsonReadError("answer", key.toUtf8().constData(), "a map");
    co_return T::fromJson(value.toObject());
}

// For answers whose fields sit at the top level, with no wrapping key; only the outer map is
// checked here, and the fields are left to T::fromJson.
template <class T> QCoro::Task<T> wholeBody(QCoro::Task<ApiResponse> request)
{
    co_return T::fromJson(requireObject(co_await std::move(request)));
}

// The whole answer read straight from its bytes by T::fromJsonBytes (the request asks for the
// body undecoded: ApiRequest::rawOnSuccess). A body that is not a JSON map fails as it does
// for wholeBody.
template <class T> QCoro::Task<T> wholeBodyFromBytes(QCoro::Task<ApiResponse> request)
{
    // Held in a named variable because both the content type and the bytes are read after the
    // await has finished.
    const ApiResponse response = co_await std::move(request);
    std::optional<T> record;
    // The bytes are parsed only when the answer is declared as JSON. Any other content type leaves
    // the record empty and ends in the same exception as bytes that give no record.
    if (isJsonContentType(response.contentType))
        record = T::fromJsonBytes(response.raw);
    if (!record)
        throw JsonReadError("answer", "(body)", "a map");
    co_return std::move(*record);
}

QCoro::Task<QJsonObject> wholeMap(QCoro::Task<ApiResponse> request)
{
    co_return requireObject(co_await std::move(request));
}

// The record of the map at the key; the record of an empty map when absent.
template <class T> QCoro::Task<T> recordAtOrEmpty(QCoro::Task<ApiResponse> request, QString key)
{
    const QJsonObject json = requireObject(co_await std::move(request));
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        co_return T::fromJson(QJsonObject{});
    if (!value.isObject())
        throw JsonReadError("answer", key.toUtf8().constData(), "a map");
    co_return T::fromJson(value.toObject());
}

// Waits for the request only so that its failure reaches the caller. The answer is dropped unread,
// so its shape cannot cause an error here.
QCoro::Task<> nothing(QCoro::Task<ApiResponse> request)
{
    co_await std::move(request);
}

// Keeps the order and any duplicates, which matters to reorderRooms, where the position in the
// list is the information sent. No ids give an empty JSON list, not null.
QJsonArray idList(const QList<qint64> &ids)
{
    QJsonArray out;
    for (qint64 id : ids)
        out.append(id);
    return out;
}

// Builds a request body from key and value pairs. If a key is repeated, the later value replaces
// the earlier one.
QJsonObject object(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject out;
    for (const auto &[key, value] : members)
        out.insert(key, value);
    return out;
}

// Gives the text from which readVoteTally tries to parse a user id that is not a JSON integer.
// Lists, maps and null all become "null"; a fraction such as 2.5 becomes "2.5".
QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QStringLiteral("null");
    }
}

// The vote answer's tally: stricter than the message reader (entries must be maps, counts
// integers or none).
QMap<qint64, PollOption> readVoteTally(const QJsonValue &tally)
{
    // Maps an option index to its votes and voters. A tally that is neither a list nor a map,
    // including a missing one, gives an empty result rather than an error.
    QMap<qint64, PollOption> out;
    // Checks and stores one entry. For index 1 and {"count": 3, "user_ids": [7, 9]} it stores 3
    // votes with users 7 and 9 under key 1.
    const auto put = [&out](qint64 index, const QJsonValue &value) {
        if (!value.isObject())
            throw JsonReadError("tally", "(entry)", "a map");
        const QJsonObject entry = value.toObject();
        const QJsonValue count = entry.value(QStringLiteral("count"));
        // Stays 0 when the count is absent or null; any other value that is not an integer throws.
        qint64 votes = 0;
        if (isJsonInteger(count))
            votes = count.toInteger();
        else if (!count.isNull() && !count.isUndefined())
            throw JsonReadError("tally", "count", "an integer");
        QList<qint64> userIds;
        const QJsonValue ids = entry.value(QStringLiteral("user_ids"));
        // A value that is not a list is ignored and leaves the voters empty, unlike a bad count,
        // which fails the whole answer.
        if (ids.isArray()) {
            for (const QJsonValue &id : ids.toArray()) {
                // Ids are lenient: one that is not an integer is read through its text, and
                // becomes 0 when that fails. The entry is kept, so the number of ids still matches
                // the answer.
                if (isJsonInteger(id))
                    userIds.append(id.toInteger());
                else
                    userIds.append(parseIntegerText(valueText(id)).value_or(0));
            }
        }
        // Tested only after the entry has been read, so a malformed entry under a negative index
        // still throws, while a well-formed one is dropped.
        if (index >= 0)
            out.insert(index, PollOption(votes, userIds));
    };
    // In the list form the position is the option index, so the first entry belongs to option 0.
    if (tally.isArray()) {
        const QJsonArray list = tally.toArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            put(i, list.at(i));
    } else if (tally.isObject()) {
        const QJsonObject map = tally.toObject();
        // In the map form the key text is the index: "2" stands for option 2. An entry whose key
        // is not an integer is skipped before its value is checked, so it cannot fail the answer.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (const std::optional<qint64> index = parseIntegerText(it.key()))
                put(*index, it.value());
        }
    }
    return out;
}

QCoro::Task<QMap<qint64, PollOption>> voteAnswer(QCoro::Task<ApiResponse> request)
{
    const QJsonObject json = requireObject(co_await std::move(request));
    co_return readVoteTally(json.value(QStringLiteral("tally")));
}

// Falls back to the requested level only when the answer has none or null. A level of another type
// throws rather than being taken as confirmation.
QCoro::Task<QString> notifyLevelAnswer(QCoro::Task<ApiResponse> request, QString requested)
{
    const QJsonObject json = requireObject(co_await std::move(request));
    const QJsonValue level = json.value(QStringLiteral("notify_level"));
    if (level.isNull() || level.isUndefined())
        co_return requested;
    if (!level.isString())
        throw JsonReadError("answer", "notify_level", "a string");
    co_return level.toString();
}

// Anything but a string, null and a missing key included, means there is no favourite time. Only
// an answer that is not a map throws here.
QCoro::Task<std::optional<QDateTime>> favoriteAnswer(QCoro::Task<ApiResponse> request)
{
    const QJsonObject json = requireObject(co_await std::move(request));
    const QJsonValue at = json.value(QStringLiteral("favorited_at"));
    if (!at.isString())
        co_return std::nullopt;
    co_return parseDateTimeAsWritten(at);
}

// The await stands inside the try, so a failed request, a body that is not a map and an absent end
// time all give none.
QCoro::Task<std::optional<QString>> dndAnswer(QCoro::Task<ApiResponse> request)
{
    try {
        const QJsonObject json = requireObject(co_await std::move(request));
        const QJsonValue until = json.value(QStringLiteral("dnd_until"));
        if (until.isString())
            co_return until.toString();
    } catch (...) {
        // The caller treats "no end time" and a failure alike.
    }
    co_return std::nullopt;
}

// The exception has to be caught inside this coroutine; otherwise it would be stored in the
// returned task and thrown at whoever awaits it.
QCoro::Task<> ignoreFailure(QCoro::Task<ApiResponse> request)
{
    try {
        co_await std::move(request);
    } catch (...) {
        // Reported again within a minute; nobody waits for this one.
    }
}

// Dart-style local ISO 8601 with milliseconds and no zone designator.
QString localIsoWithMillis(const QDateTime &time)
{
    // The zone is lost in the text, so the time is converted to local first. 07:05:09.040 UTC on a
    // machine two hours ahead is written as 09:05:09.040.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace

// Only a reference is kept, so the client must outlive this service.
MobileApiService::MobileApiService(ApiClient &api)
    : m_api(api)
{
}

// Encodes only the tenant: "a/b" with "/rooms" gives "/api/mobile/a%2Fb/rooms". The path is
// appended as it stands, so it must start with a slash and already be fit for a URL.
QString MobileApiService::base(const QString &tenant, const QString &path)
{
    // Tenant codes are plain (letters, digits, "-"), which encoding leaves alone; anything
    // else is encoded so that a code can never change the path it is put into.
    QString segment = QString::fromLatin1(QUrl::toPercentEncoding(tenant));
    // Percent-encoding leaves dots alone, yet a segment of "." or ".." has a special meaning in a
    // URL path and could drop the part before it. Dots inside a longer code, as in "a.b", stay as
    // they are.
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        segment.replace(QLatin1Char('.'), QStringLiteral("%2E"));
    return QStringLiteral("/api/mobile/") + segment + path;
}

static QString num(qint64 value)
{
    return QString::number(value);
}

QCoro::Task<QList<Room>> MobileApiService::fetchRooms(QString tenant)
{
    return listAt<Room>(m_api.get(base(tenant, QStringLiteral("/rooms"))), QStringLiteral("rooms"));
}

QCoro::Task<QList<Room>> MobileApiService::fetchDmList(QString tenant)
{
    return listAt<Room>(m_api.get(base(tenant, QStringLiteral("/dm"))), QStringLiteral("rooms"));
}

QCoro::Task<RoomDetail> MobileApiService::fetchRoom(QString tenant, qint64 roomId)
{
    return wholeBody<RoomDetail>(m_api.get(base(tenant, QStringLiteral("/rooms/") + num(roomId))));
}

QCoro::Task<Room> MobileApiService::createGroup(QString tenant, QString name,
                                                std::optional<QString> description,
                                                QList<qint64> memberUserIds)
{
    // A missing description is left out of the body, while an empty one is sent as an empty
    // string. The member list is always sent, even when empty.
    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    if (description)
        body.insert(QStringLiteral("description"), *description);
    body.insert(QStringLiteral("member_user_ids"), idList(memberUserIds));
    return recordAt<Room>(m_api.post(base(tenant, QStringLiteral("/rooms")), body),
                          QStringLiteral("room"));
}

QCoro::Task<> MobileApiService::updateRoom(QString tenant, qint64 roomId, QString name,
                                           QString description)
{
    // Both fields are always sent, so a caller that changes only the name must pass the current
    // description as well.
    return nothing(m_api.patch(
        base(tenant, QStringLiteral("/rooms/") + num(roomId)),
        object({{QStringLiteral("name"), name}, {QStringLiteral("description"), description}})));
}

QCoro::Task<> MobileApiService::deleteRoom(QString tenant, qint64 roomId)
{
    return nothing(m_api.deleteRequest(base(tenant, QStringLiteral("/rooms/") + num(roomId))));
}

QCoro::Task<> MobileApiService::reorderRooms(QString tenant, QList<qint64> orderedIds)
{
    return nothing(m_api.post(base(tenant, QStringLiteral("/rooms/reorder")),
                              object({{QStringLiteral("ordered_ids"), idList(orderedIds)}})));
}

QCoro::Task<QString> MobileApiService::updateRoomNotifyLevel(QString tenant, qint64 roomId,
                                                             QString level)
{
    // The level is used twice: in the body, and as the fallback the reader returns when the answer
    // names none.
    return notifyLevelAnswer(
        m_api.patch(base(tenant, QStringLiteral("/rooms/%1/notify-level").arg(roomId)),
                    object({{QStringLiteral("notify_level"), level}})),
        level);
}

QCoro::Task<std::optional<QDateTime>> MobileApiService::toggleRoomFavorite(QString tenant,
                                                                           qint64 roomId)
{
    // No body is sent and the caller does not say which state it wants. The new state is known
    // only from the answer.
    return favoriteAnswer(
        m_api.patch(base(tenant, QStringLiteral("/rooms/%1/favorite").arg(roomId))));
}

QCoro::Task<> MobileApiService::markRead(QString tenant, qint64 roomId, qint64 lastReadMessageId)
{
    return nothing(m_api.post(
        base(tenant, QStringLiteral("/rooms/%1/read").arg(roomId)),
        object({{QStringLiteral("last_read_message_id"), QJsonValue(lastReadMessageId)}})));
}

QCoro::Task<QList<ReadReceipt>> MobileApiService::fetchReceipts(QString tenant, qint64 roomId)
{
    return receiptsAt(m_api.get(base(tenant, QStringLiteral("/rooms/%1/receipts").arg(roomId))),
                      QStringLiteral("receipts"));
}

QCoro::Task<MessagePage> MobileApiService::fetchMessages(QString tenant, qint64 roomId,
                                                         std::optional<qint64> beforeId)
{
    QVariantMap query;
    // Left out for the newest page, so the absence of before_id is what separates a first load
    // from loading older messages.
    if (beforeId)
        query.insert(QStringLiteral("before_id"), *beforeId);
    query.insert(QStringLiteral("limit"), 50);
    // Pages are the largest answers: read from the bytes, without a decoded document.
    ApiRequest request;
    request.path = base(tenant, QStringLiteral("/rooms/%1/messages").arg(roomId));
    request.query = std::move(query);
    // Must go together with wholeBodyFromBytes, which reads response.raw rather than a decoded
    // body.
    request.rawOnSuccess = true;
    return wholeBodyFromBytes<MessagePage>(m_api.send(std::move(request)));
}

QCoro::Task<ChatMessage> MobileApiService::postMessage(QString tenant, qint64 roomId,
                                                       QStringList files,
                                                       std::optional<QString> body,
                                                       std::optional<qint64> quotedMessageId)
{
    MultipartForm form;
    // A missing text and an empty one are treated alike: neither adds a field, so a message can
    // consist of files alone.
    if (body && !body->isEmpty())
        form.addField(QStringLiteral("body"), *body);
    if (quotedMessageId)
        form.addField(QStringLiteral("quoted_message_id"), num(*quotedMessageId));
    // Every file uses the same field name, and the brackets mark it as a list. The parts follow
    // the order of the given files.
    for (const QString &file : files)
        form.addFile(QStringLiteral("attachments[]"), file);
    return recordAt<ChatMessage>(
        m_api.post(base(tenant, QStringLiteral("/rooms/%1/messages").arg(roomId)), form),
        QStringLiteral("message"));
}

QCoro::Task<ChatMessage> MobileApiService::editMessage(QString tenant, qint64 messageId,
                                                       QString body)
{
    return recordAt<ChatMessage>(
        m_api.patch(base(tenant, QStringLiteral("/messages/") + num(messageId)),
                    object({{QStringLiteral("body"), body}})),
        QStringLiteral("message"));
}

QCoro::Task<> MobileApiService::deleteMessage(QString tenant, qint64 messageId)
{
    return nothing(
        m_api.deleteRequest(base(tenant, QStringLiteral("/messages/") + num(messageId))));
}

QCoro::Task<PinChange> MobileApiService::togglePin(QString tenant, qint64 messageId)
{
    return wholeBody<PinChange>(
        m_api.post(base(tenant, QStringLiteral("/messages/%1/pin").arg(messageId))));
}

QCoro::Task<QList<ReactionSummary>>
MobileApiService::toggleReaction(QString tenant, qint64 messageId, QString emoji)
{
    // The result is the reaction list from the answer, not just the one that changed; an answer
    // without the key gives an empty list.
    return listAt<ReactionSummary>(
        m_api.post(base(tenant, QStringLiteral("/messages/%1/reactions").arg(messageId)),
                   object({{QStringLiteral("emoji"), emoji}})),
        QStringLiteral("reactions"));
}

QCoro::Task<> MobileApiService::deleteAttachment(QString tenant, qint64 attachmentId)
{
    return nothing(
        m_api.deleteRequest(base(tenant, QStringLiteral("/attachments/") + num(attachmentId))));
}

QString MobileApiService::attachmentUrl(const QString &tenant, qint64 attachmentId) const
{
    // Fully encoded, so the text can be used as a URL without further escaping.
    return m_api.resolve(base(tenant, QStringLiteral("/attachments/") + num(attachmentId)))
        .toString(QUrl::FullyEncoded);
}

QCoro::Task<ChatMessage> MobileApiService::createPoll(QString tenant, qint64 roomId,
                                                      QString question, QStringList options,
                                                      bool multiple)
{
    // The options go out in the given order, and votePoll later refers to them by index. The
    // answer is read as a chat message, not as a separate poll record.
    return recordAt<ChatMessage>(
        m_api.post(base(tenant, QStringLiteral("/rooms/%1/polls").arg(roomId)),
                   object({{QStringLiteral("question"), question},
                           {QStringLiteral("options"), QJsonArray::fromStringList(options)},
                           {QStringLiteral("multiple"), multiple}})),
        QStringLiteral("message"));
}

QCoro::Task<QMap<qint64, PollOption>> MobileApiService::votePoll(QString tenant, qint64 pollId,
                                                                 qint64 optionIndex)
{
    // Returns the tally from the answer, so the caller can replace its counts instead of adding
    // the vote itself.
    return voteAnswer(
        m_api.post(base(tenant, QStringLiteral("/polls/%1/vote").arg(pollId)),
                   object({{QStringLiteral("option_index"), QJsonValue(optionIndex)}})));
}

QCoro::Task<QList<ChatMessage>> MobileApiService::fetchPinned(QString tenant, qint64 roomId)
{
    return listAt<ChatMessage>(
        m_api.get(base(tenant, QStringLiteral("/rooms/%1/pinned").arg(roomId))),
        QStringLiteral("messages"));
}

QCoro::Task<QList<MessageAttachment>> MobileApiService::fetchRoomFiles(QString tenant,
                                                                       qint64 roomId)
{
    return listAt<MessageAttachment>(
        m_api.get(base(tenant, QStringLiteral("/rooms/%1/files").arg(roomId))),
        QStringLiteral("files"));
}

QCoro::Task<QList<ChatTask>> MobileApiService::fetchTasks(QString tenant, qint64 roomId,
                                                          QString status)
{
    QVariantMap query;
    // Sent even when empty; no value is checked or replaced by a default here.
    query.insert(QStringLiteral("status"), status);
    return listAt<ChatTask>(
        m_api.get(base(tenant, QStringLiteral("/rooms/%1/tasks").arg(roomId)), query),
        QStringLiteral("tasks"));
}

QCoro::Task<ChatTask> MobileApiService::createTask(QString tenant, qint64 roomId, QString title,
                                                   std::optional<QString> body,
                                                   std::optional<QDateTime> dueAt)
{
    QJsonObject json;
    json.insert(QStringLiteral("title"), title);
    // Unlike in postMessage, a given but empty body is still sent; only an absent one is left out.
    if (body)
        json.insert(QStringLiteral("body"), *body);
    if (dueAt)
        json.insert(QStringLiteral("due_at"), localIsoWithMillis(*dueAt));
    return recordAt<ChatTask>(
        m_api.post(base(tenant, QStringLiteral("/rooms/%1/tasks").arg(roomId)), json),
        QStringLiteral("task"));
}

QCoro::Task<ChatTask> MobileApiService::updateTask(QString tenant, qint64 taskId, QString status)
{
    return recordAt<ChatTask>(m_api.patch(base(tenant, QStringLiteral("/tasks/") + num(taskId)),
                                          object({{QStringLiteral("status"), status}})),
                              QStringLiteral("task"));
}

QCoro::Task<> MobileApiService::addMember(QString tenant, qint64 roomId, qint64 userId)
{
    // The role is fixed to "member"; this method offers no way to add somebody with another one.
    return nothing(m_api.post(base(tenant, QStringLiteral("/rooms/%1/members").arg(roomId)),
                              object({{QStringLiteral("user_id"), QJsonValue(userId)},
                                      {QStringLiteral("role"), QStringLiteral("member")}})));
}

QCoro::Task<> MobileApiService::removeMember(QString tenant, qint64 roomId, qint64 userId)
{
    // The ids are filled in before base adds the tenant. An encoded tenant may contain "%2F",
    // whose "%2" a later arg call would take for a placeholder.
    return nothing(m_api.deleteRequest(
        base(tenant, QStringLiteral("/rooms/%1/members/%2").arg(roomId).arg(userId))));
}

QCoro::Task<Room> MobileApiService::startDirectDm(QString tenant, qint64 userId)
{
    return recordAt<Room>(m_api.post(base(tenant, QStringLiteral("/dm/start")),
                                     object({{QStringLiteral("user_id"), QJsonValue(userId)}})),
                          QStringLiteral("room"));
}

QCoro::Task<QList<TenantUser>>
MobileApiService::searchTenantUsers(QString tenant, QString q, std::optional<qint64> excludeRoomId,
                                    bool includeSelf)
{
    QVariantMap query;
    query.insert(QStringLiteral("q"), q);
    // Both filters are sent only when asked for: include_self appears as 1 or not at all, never as
    // 0.
    if (excludeRoomId)
        query.insert(QStringLiteral("exclude_room_id"), *excludeRoomId);
    if (includeSelf)
        query.insert(QStringLiteral("include_self"), 1);
    return listAt<TenantUser>(
        m_api.get(base(tenant, QStringLiteral("/tenant-users/search")), query),
        QStringLiteral("users"));
}

QCoro::Task<MessageSearchResults> MobileApiService::search(QString tenant, QString q)
{
    QVariantMap query;
    query.insert(QStringLiteral("q"), q);
    return wholeBody<MessageSearchResults>(
        m_api.get(base(tenant, QStringLiteral("/search")), query));
}

QCoro::Task<QList<Webhook>> MobileApiService::fetchWebhooks(QString tenant, qint64 roomId)
{
    return listAt<Webhook>(
        m_api.get(base(tenant, QStringLiteral("/rooms/%1/webhooks").arg(roomId))),
        QStringLiteral("webhooks"));
}

QCoro::Task<Webhook> MobileApiService::createWebhook(QString tenant, qint64 roomId, QString name)
{
    return recordAt<Webhook>(
        m_api.post(base(tenant, QStringLiteral("/rooms/%1/webhooks").arg(roomId)),
                   object({{QStringLiteral("name"), name}})),
        QStringLiteral("webhook"));
}

QCoro::Task<> MobileApiService::deleteWebhook(QString tenant, qint64 webhookId)
{
    return nothing(
        m_api.deleteRequest(base(tenant, QStringLiteral("/webhooks/") + num(webhookId))));
}

QCoro::Task<NotificationSettings> MobileApiService::fetchNotificationSettings(QString tenant)
{
    // A missing or null "settings" is read as an empty map instead of failing, but a value of
    // another type still throws.
    return recordAtOrEmpty<NotificationSettings>(
        m_api.get(base(tenant, QStringLiteral("/notification-settings"))),
        QStringLiteral("settings"));
}

QCoro::Task<NotificationSettings>
MobileApiService::updateNotificationSettings(QString tenant, QString key, bool value)
{
    QJsonObject change;
    // The key becomes the JSON member name unchecked, so it must be spelled exactly as the service
    // expects.
    change.insert(key, value);
    return recordAtOrEmpty<NotificationSettings>(
        m_api.put(base(tenant, QStringLiteral("/notification-settings")), change),
        QStringLiteral("settings"));
}

QCoro::Task<std::optional<QString>> MobileApiService::setDnd(int minutes)
{
    // The path has no tenant segment, so it does not go through base, and the setting is not tied
    // to one tenant in the request. The minutes are passed on unchecked.
    return dndAnswer(m_api.post(QStringLiteral("/api/mobile/dnd"),
                                object({{QStringLiteral("minutes"), minutes}})));
}

QCoro::Task<> MobileApiService::reportPresence(bool away, QString deviceId)
{
    // Also sent without a tenant. A caller cannot tell from the finished task whether the report
    // arrived.
    return ignoreFailure(m_api.post(
        QStringLiteral("/api/mobile/presence"),
        object({{QStringLiteral("device_id"), deviceId}, {QStringLiteral("away"), away}})));
}

} // namespace tamiro
