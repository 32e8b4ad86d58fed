// Messages: the timeline, posting (JSON or multipart with attachments), edits, deletes, pins,
// reactions, polls, attachments, the pinned and file lists and search.

#include "http_front.h"
#include "multipart.h"
#include "service.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace tamiro::devserver {

namespace {

// Counted in QString units, not in bytes of UTF-8. The JSON and multipart ways of posting share
// this limit.
constexpr int kMaxBodyLength = 10000;

// Reduces a client's file name to its last path component: "C:\docs\a.txt" becomes "a.txt". A name
// that ends in a slash leaves nothing, and it is stored as "file", as are "." and "..".
QString cleanFileName(const QString &raw)
{
    QString name = raw;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1).trimmed();
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("file");
    return name.left(255);
}

// Returns one page of a room's timeline, oldest message first, reaching back from before_id or
// from the newest message when that is absent.
Reply listMessages(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    qint64 limit = 50;
    // Out-of-range numbers are pulled into 1 to 100 rather than refused: 0 becomes 1 and 500
    // becomes 100. Text that is not a number is a 422.
    if (r.hasQuery(QStringLiteral("limit")))
        limit = std::clamp<qint64>(
            parseIntField(r.queryValue(QStringLiteral("limit")), QStringLiteral("limit")), 1, 100);
    qint64 before = 0;
    if (r.hasQuery(QStringLiteral("before_id")))
        before =
            parseIntField(r.queryValue(QStringLiteral("before_id")), QStringLiteral("before_id"));
    // The cursor is bound twice: the first use switches the filter off when it is 0 or less, the
    // second applies it. One row more than the limit is fetched, only to learn whether older
    // messages exist.
    QSqlQuery q =
        s.db.exec(QStringLiteral("SELECT id FROM messages WHERE room_id = ? AND (? <= 0 OR "
                                 "id < ?) ORDER BY id DESC LIMIT ?"),
                  {room.id, before, before, limit + 1});
    QList<qint64> ids;
    // Rows arrive newest first; prepending turns them into reading order.
    while (q.next())
        ids.prepend(q.value(0).toLongLong());
    const bool hasMore = ids.size() > limit;
    // The extra row is the oldest, so after the reversal it stands at the front. With limit 2 and
    // rows 9, 8, 7 the list is 7, 8, 9; dropping 7 leaves 8, 9 with has_more true, and before_id=8
    // fetches the next page.
    if (hasMore)
        ids.removeFirst();
    return Reply::json(
        {{QStringLiteral("messages"), s.messagesJson(ids)}, {QStringLiteral("has_more"), hasMore}});
}

// Reads either body format into the same three values (body, quoted id, files), so the checks
// after the branch hold for both. The message is stored inside a transaction and announced once
// that is committed.
Reply postMessage(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);

    std::optional<QString> body;
    std::optional<qint64> quoted;
    QList<Service::NewAttachment> files;
    const QByteArray contentType = r.header("Content-Type");
    if (contentType.toLower().startsWith("multipart/form-data")) {
        const auto parts = parseMultipart(contentType, r.body);
        if (!parts)
            throw HttpError(400, QStringLiteral("Malformed multipart body"));
        static const QMimeDatabase mimeDb;
        // Parts with other names are ignored. A repeated "body" or "quoted_message_id" keeps the
        // last one, while files add up.
        for (const FormPart &part : *parts) {
            if (part.isFile && (part.name == QLatin1String("attachments[]") ||
                                part.name == QLatin1String("attachments"))) {
                // The limit applies to each file on its own; the number of files is checked after
                // the loop.
                if (part.data.size() > s.config.maxAttachmentBytes)
                    throw HttpError(413, QStringLiteral("The file %1 is larger than %2 bytes.")
                                             .arg(cleanFileName(part.fileName))
                                             .arg(s.config.maxAttachmentBytes));
                // Drops parameters from the declared type: "text/plain; charset=utf-8" becomes
                // "text/plain".
                QString mime =
                    QString::fromLatin1(part.contentType).section(QLatin1Char(';'), 0, 0).trimmed();
                // A missing or generic type is replaced by one looked up from the file name's
                // extension; the file's contents are not examined.
                if (mime.isEmpty() || mime == QLatin1String("application/octet-stream"))
                    mime = mimeDb
                               .mimeTypeForFile(cleanFileName(part.fileName),
                                                QMimeDatabase::MatchExtension)
                               .name();
                files.append({cleanFileName(part.fileName), mime.left(127), part.data});
            } else if (!part.isFile && part.name == QLatin1String("body")) {
                body = QString::fromUtf8(part.data);
            } else if (!part.isFile && part.name == QLatin1String("quoted_message_id")) {
                quoted = parseIntField(QString::fromUtf8(part.data),
                                       QStringLiteral("quoted_message_id"));
            }
        }
    } else {
        const QJsonObject json = r.jsonBody();
        // The reader rejects a wrong type or an overlong text here, and an absent or null body
        // stays unset, which is allowed when there are attachments.
        body = optionalString(json, QStringLiteral("body"), kMaxBodyLength);
        quoted = optionalInt(json, QStringLiteral("quoted_message_id"));
    }
    // The JSON branch has already enforced this limit, so in practice it catches multipart text,
    // which is taken above without a length check.
    if (body && body->size() > kMaxBodyLength)
        throw HttpError(
            422,
            QStringLiteral("The body must not be longer than %1 characters.").arg(kMaxBodyLength));
    // A blank body counts as none, so blank text with a file is stored as a message without a
    // body, and blank text alone is refused next. This must come before the check for an empty
    // message. Other text keeps its outer spaces.
    if (body && body->trimmed().isEmpty())
        body.reset();
    if (!body && files.isEmpty())
        throw HttpError(422, QStringLiteral("A message needs a body or an attachment."));
    if (files.size() > s.config.maxAttachmentsPerMessage)
        throw HttpError(422, QStringLiteral("At most %1 attachments per message.")
                                 .arg(s.config.maxAttachmentsPerMessage));
    // The room is part of the condition, so an existing message of another room is refused just
    // like an unknown id.
    if (quoted &&
        !s.db.exists(QStringLiteral("SELECT 1 FROM messages WHERE id = ? AND room_id = ?"),
                     {*quoted, room.id}))
        throw HttpError(422, QStringLiteral("The quoted message is not in this room."));

    Store::Transaction tx(s.db);
    const qint64 id = s.storeMessage(room, r.userId, QStringLiteral("normal"), body, quoted, files);
    tx.commit();
    // Announced after the commit, so that nobody is told of a message that is not yet stored.
    s.announceNewMessage(room, id);
    return Reply::json({{QStringLiteral("message"), s.messageJson(id)}}, 201);
}

// What the handlers for an existing message need to decide who may act on it: its room, its author
// and its kind.
struct MessageRow {
    RoomRef room;
    qint64 authorId = 0;
    QString type;
    bool authorIsBot = false;
};

// Common first step of the handlers that act on one message. The index is a position in the path
// parameters, where 0 is the tenant. The message is tied to the tenant and the user through its
// room before its own row is read.
MessageRow loadMessage(Service &s, Request &r, int index)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const qint64 id = r.idParam(index);
    MessageRow row;
    row.room = s.requireMessageRoom(t, id, r.userId);
    QSqlQuery q =
        s.db.exec(QStringLiteral("SELECT m.user_id, m.type, u.is_bot FROM messages m JOIN "
                                 "users u ON u.id = m.user_id WHERE m.id = ?"),
                  {id});
    q.next();
    row.authorId = q.value(0).toLongLong();
    row.type = q.value(1).toString();
    row.authorIsBot = q.value(2).toBool();
    return row;
}

// Replaces the text of a message and rebuilds its mentions to match. Being a manager of the room
// does not help here: only the author passes, and only for a message of type "normal".
Reply editMessage(Service &s, Request &r)
{
    const MessageRow m = loadMessage(s, r, 1);
    const qint64 id = r.idParam(1);
    if (m.authorId != r.userId || m.type != QLatin1String("normal"))
        throw HttpError(403, QStringLiteral("Only the author may edit this message."));
    const QString body = requireString(r.jsonBody(), QStringLiteral("body"), kMaxBodyLength);
    // Unlike posting, an edit cannot clear the text, even when the message has attachments.
    if (body.trimmed().isEmpty())
        throw HttpError(422, QStringLiteral("The body field is required."));
    // The new text and its mentions change in one transaction, so that a reader does not find the
    // new text beside the old mentions.
    Store::Transaction tx(s.db);
    const QString now = isoNow();
    s.db.exec(
        QStringLiteral("UPDATE messages SET body = ?, edited_at = ?, updated_at = ? WHERE id = ?"),
        {body, now, now, id});
    // The old rows go first because the set is rebuilt from scratch: a user whose token was
    // removed from the text loses the mention.
    s.db.exec(QStringLiteral("DELETE FROM mentions WHERE message_id = ?"), {id});
    const QList<qint64> members = s.roomMemberIds(m.room.id);
    // Matches "@u" followed by digits, so "@u12" captures 12. It is static so the pattern is
    // compiled once.
    static const QRegularExpression token(QStringLiteral("@u(\\d+)"));
    QList<qint64> mentioned;
    // "@channel" covers the whole membership, so single tokens are not looked at in that case. The
    // author is taken out of the list.
    if (body.contains(QLatin1String("@channel"))) {
        mentioned = members;
        mentioned.removeAll(r.userId);
    } else {
        auto it = token.globalMatch(body);
        while (it.hasNext()) {
            // A number too large for qint64 converts to 0 and is dropped by the membership test,
            // like the id of anyone outside the room. The second test keeps one row per user when
            // a token is repeated.
            const qint64 uid = it.next().captured(1).toLongLong();
            if (members.contains(uid) && !mentioned.contains(uid))
                mentioned.append(uid);
        }
    }
    for (qint64 uid : mentioned)
        s.db.exec(QStringLiteral("INSERT INTO mentions (message_id, user_id) VALUES (?, ?)"),
                  {id, uid});
    tx.commit();
    // Read once after the commit, so the broadcast and the answer carry the same updated message.
    const QJsonObject json = s.messageJson(id);
    s.broadcast(Service::roomChannel(m.room.id), QStringLiteral("message.updated"),
                {{QStringLiteral("message"), json}});
    return Reply::json({{QStringLiteral("message"), json}});
}

// Deletes a message for its author, or for an owner or admin of the room when a bot wrote it. A
// manager may not delete another person's message.
Reply deleteMessage(Service &s, Request &r)
{
    const MessageRow m = loadMessage(s, r, 1);
    const qint64 id = r.idParam(1);
    const bool manager =
        m.room.role == QLatin1String("owner") || m.room.role == QLatin1String("admin");
    // Bot posts (webhooks) may be cleaned up by the room's managers.
    if (m.authorId != r.userId && !(m.authorIsBot && manager))
        throw HttpError(403, QStringLiteral("You may not delete this message."));
    Store::Transaction tx(s.db);
    // Tasks linked to the message are kept and only lose the link. This has to precede the delete,
    // so that no task points at a row that is gone.
    s.db.exec(QStringLiteral("UPDATE tasks SET message_id = NULL WHERE message_id = ?"), {id});
    s.db.exec(QStringLiteral("DELETE FROM messages WHERE id = ?"), {id});
    tx.commit();
    s.broadcast(Service::roomChannel(m.room.id), QStringLiteral("message.deleted"),
                {{QStringLiteral("message_id"), id}, {QStringLiteral("chat_room_id"), m.room.id}});
    // The deleted message may have counted as unread for the other members, so their counts are
    // announced again. The one left out is the message's author, not the caller: a manager who
    // deletes a bot's post stays on the list.
    QList<qint64> others = s.roomMemberIds(m.room.id);
    others.removeAll(m.authorId);
    s.announceUnread(m.room.tenantId, m.room.id, others);
    return Reply::json({});
}

// Pins an unpinned message and unpins a pinned one; a non-null pinned_at is what marks it as
// pinned. The handler adds no author or role check beyond the access check in loadMessage.
Reply togglePin(Service &s, Request &r)
{
    const MessageRow m = loadMessage(s, r, 1);
    const qint64 id = r.idParam(1);
    const bool pinned =
        !s.db.scalar(QStringLiteral("SELECT pinned_at FROM messages WHERE id = ?"), {id}).isNull();
    // The room gets the event and the caller gets the answer. They are built separately because an
    // unpin looks different in each: the answer states both pin fields as null, while the event
    // leaves them out.
    QJsonObject event{{QStringLiteral("message_id"), id},
                      {QStringLiteral("chat_room_id"), m.room.id}};
    QJsonObject answer{{QStringLiteral("message_id"), id}};
    if (pinned) {
        s.db.exec(
            QStringLiteral("UPDATE messages SET pinned_at = NULL, pinned_by = NULL WHERE id = ?"),
            {id});
        // Without "pinned_at" the event unpins.
        answer.insert(QStringLiteral("pinned_at"), QJsonValue::Null);
        answer.insert(QStringLiteral("pinned_by"), QJsonValue::Null);
    } else {
        const QString now = isoNow();
        s.db.exec(QStringLiteral("UPDATE messages SET pinned_at = ?, pinned_by = ? WHERE id = ?"),
                  {now, r.userId, id});
        // When pinning, both objects carry the same time and user, and the time equals the one
        // just stored.
        for (QJsonObject *o : {&event, &answer}) {
            o->insert(QStringLiteral("pinned_at"), now);
            o->insert(QStringLiteral("pinned_by"), r.userId);
        }
    }
    s.broadcast(Service::roomChannel(m.room.id), QStringLiteral("pin.toggled"), event);
    return Reply::json(answer);
}

// Adds the caller's reaction, or removes it if the same emoji is already there. Different emojis
// from one user stand side by side, because the emoji is part of the match.
Reply toggleReaction(Service &s, Request &r)
{
    const MessageRow m = loadMessage(s, r, 1);
    const qint64 id = r.idParam(1);
    // The limit of 32 applies to the text as sent, before trimming. The trimmed form is what gets
    // compared and stored, so " x " and "x" are one reaction.
    const QString emoji = requireString(r.jsonBody(), QStringLiteral("emoji"), 32).trimmed();
    if (emoji.isEmpty())
        throw HttpError(422, QStringLiteral("The emoji field is required."));
    // The lookup and the change that depends on it share one transaction.
    Store::Transaction tx(s.db);
    if (s.db.exists(
            QStringLiteral(
                "SELECT 1 FROM reactions WHERE message_id = ? AND user_id = ? AND emoji = ?"),
            {id, r.userId, emoji})) {
        s.db.exec(QStringLiteral(
                      "DELETE FROM reactions WHERE message_id = ? AND user_id = ? AND emoji = ?"),
                  {id, r.userId, emoji});
    } else {
        // The new seq is one above the highest in the table, over all messages: after 7 comes 8,
        // and COALESCE makes the first row 1.
        s.db.exec(QStringLiteral(
                      "INSERT INTO reactions (message_id, user_id, emoji, created_at, seq) "
                      "VALUES (?, ?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM reactions))"),
                  {id, r.userId, emoji, isoNow()});
    }
    tx.commit();
    // The event and the answer carry the full list of reactions after the change, not just what
    // was added or removed.
    const QJsonArray reactions = s.reactionsJson(id);
    s.broadcast(Service::roomChannel(m.room.id), QStringLiteral("reaction.toggled"),
                {{QStringLiteral("message_id"), id},
                 {QStringLiteral("chat_room_id"), m.room.id},
                 {QStringLiteral("reactions"), reactions}});
    return Reply::json(
        {{QStringLiteral("message_id"), id}, {QStringLiteral("reactions"), reactions}});
}

// Serves the stored bytes with their stored type. An attachment belongs to a message, so access is
// decided by that message's room.
Reply getAttachment(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    QSqlQuery q = s.db.exec(QStringLiteral("SELECT message_id, original_name, mime_type, data FROM "
                                           "attachments WHERE id = ?"),
                            {r.idParam(1)});
    if (!q.next())
        throw HttpError(404, QStringLiteral("Attachment not found"));
    // Called for its check alone; the returned room is not used. It has to stay ahead of the
    // reply, since the attachment query itself filters by neither tenant nor user.
    s.requireMessageRoom(t, q.value(0).toLongLong(), r.userId);
    Reply reply = Reply::bytes(q.value(3).toByteArray(), q.value(2).toString().toLatin1());
    // The "filename*" form carries UTF-8 in percent-encoding, so names outside ASCII fit into a
    // header: "é.txt" is sent as "%C3%A9.txt".
    reply.headers.emplaceBack("Content-Disposition",
                              "inline; filename*=UTF-8''" +
                                  QUrl::toPercentEncoding(q.value(1).toString()));
    // Tells browsers to keep to the declared type instead of guessing one from the bytes.
    reply.headers.emplaceBack("X-Content-Type-Options", "nosniff");
    return reply;
}

// Removes one attachment and leaves its message in place, even if that message has no text. Only
// the message's author may do this; attachments have no owner of their own.
Reply deleteAttachment(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const qint64 id = r.idParam(1);
    const QVariant messageId =
        s.db.scalar(QStringLiteral("SELECT message_id FROM attachments WHERE id = ?"), {id});
    if (!messageId.isValid())
        throw HttpError(404, QStringLiteral("Attachment not found"));
    // The room check comes before the author check, and the room is needed again for the
    // broadcast.
    const RoomRef room = s.requireMessageRoom(t, messageId.toLongLong(), r.userId);
    if (s.db.scalar(QStringLiteral("SELECT user_id FROM messages WHERE id = ?"), {messageId})
            .toLongLong() != r.userId)
        throw HttpError(403, QStringLiteral("Only the author may delete this attachment."));
    s.db.exec(QStringLiteral("DELETE FROM attachments WHERE id = ?"), {id});
    // The message still exists, so the room receives it as updated; the JSON is built after the
    // delete and reflects what is left.
    s.broadcast(Service::roomChannel(room.id), QStringLiteral("message.updated"),
                {{QStringLiteral("message"), s.messageJson(messageId.toLongLong())}});
    return Reply::json({});
}

// A poll hangs on a message of its own that has neither body nor attachments. All input is checked
// before the transaction opens, so a bad option or time leaves nothing behind.
Reply createPoll(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    const QJsonObject body = r.jsonBody();
    const QString question = requireString(body, QStringLiteral("question"), 200).trimmed();
    if (question.isEmpty())
        throw HttpError(422, QStringLiteral("The question field is required."));
    const QJsonValue optionsValue = body.value(QStringLiteral("options"));
    if (!optionsValue.isArray())
        throw HttpError(422, QStringLiteral("The options field must be a list of texts."));
    QJsonArray options;
    for (const QJsonValue &v : optionsValue.toArray()) {
        // Length is measured before trimming, while the trimmed text is stored. One bad option
        // refuses the whole poll. Equal options are not merged.
        if (!v.isString() || v.toString().trimmed().isEmpty() || v.toString().size() > 100)
            throw HttpError(
                422,
                QStringLiteral("Every option must be a non-empty text of at most 100 characters."));
        options.append(v.toString().trimmed());
    }
    if (options.size() < 2 || options.size() > 10)
        throw HttpError(422, QStringLiteral("A poll has 2 to 10 options."));
    const bool multiple = optionalBool(body, QStringLiteral("multiple")).value_or(false);
    // Starts as a null string, so a poll without closes_at is stored without a closing time, and
    // vote() then never treats it as closed.
    QVariant closesAt(QMetaType::fromType<QString>());
    if (const auto c = optionalString(body, QStringLiteral("closes_at"), 64)) {
        const QDateTime when = QDateTime::fromString(*c, Qt::ISODateWithMs);
        if (!when.isValid())
            throw HttpError(422, QStringLiteral("The closes_at field must be an ISO 8601 time."));
        // Stored in UTC whatever offset the client used: "2030-01-01T09:00:00.000+09:00" becomes
        // "2030-01-01T00:00:00.000Z". A time already in the past is accepted, and such a poll is
        // closed from the start.
        closesAt = isoUtc(when);
    }
    // The message comes first because the poll row needs its id; one transaction keeps a message
    // from being stored without its poll.
    Store::Transaction tx(s.db);
    const qint64 messageId =
        s.storeMessage(room, r.userId, QStringLiteral("normal"), std::nullopt, std::nullopt, {});
    // Votes refer to options by their position in this JSON array, so the order of a stored list
    // must not change.
    s.db.insert(
        QStringLiteral("INSERT INTO polls (message_id, question, options, multiple, closes_at) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {messageId, question, QJsonDocument(options).toJson(QJsonDocument::Compact),
         multiple ? 1 : 0, closesAt});
    tx.commit();
    s.announceNewMessage(room, messageId);
    return Reply::json({{QStringLiteral("message"), s.messageJson(messageId)}}, 201);
}

// Casts, moves or withdraws one vote of the caller. The poll leads to its message and that to the
// room, which decides access; only then are the closing time and the chosen option checked.
Reply vote(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const qint64 pollId = r.idParam(1);
    QSqlQuery q = s.db.exec(
        QStringLiteral("SELECT message_id, options, multiple, closes_at FROM polls WHERE id = ?"),
        {pollId});
    if (!q.next())
        throw HttpError(404, QStringLiteral("Poll not found"));
    const qint64 messageId = q.value(0).toLongLong();
    const RoomRef room = s.requireMessageRoom(t, messageId, r.userId);
    // The number of options is not stored; it is counted from the JSON list and serves both the
    // range check and the tally.
    const int optionCount = int(QJsonDocument::fromJson(q.value(1).toByteArray()).array().size());
    const bool multiple = q.value(2).toBool();
    const QString closesAt = q.value(3).toString();
    // An empty value means that the poll has no closing time. The closing moment itself already
    // counts as closed.
    if (!closesAt.isEmpty() &&
        QDateTime::fromString(closesAt, Qt::ISODateWithMs) <= QDateTime::currentDateTimeUtc())
        throw HttpError(422, QStringLiteral("この投票は締め切られています"));
    const qint64 index = requireInt(r.jsonBody(), QStringLiteral("option_index"));
    // Indexes start at zero: a poll with three options takes 0, 1 and 2.
    if (index < 0 || index >= optionCount)
        throw HttpError(422, QStringLiteral("The option_index is out of range."));

    // Moving a vote is a delete and an insert; in one transaction, the old vote is not lost if the
    // new one cannot be written.
    Store::Transaction tx(s.db);
    const bool had =
        s.db.exists(QStringLiteral("SELECT 1 FROM poll_votes WHERE poll_id = ? AND user_id = ? "
                                   "AND option_index = ?"),
                    {pollId, r.userId, index});
    // Voting for a chosen option again takes the vote back; a single-choice poll moves the vote.
    if (had) {
        s.db.exec(
            QStringLiteral(
                "DELETE FROM poll_votes WHERE poll_id = ? AND user_id = ? AND option_index = ?"),
            {pollId, r.userId, index});
    } else {
        // In a single-choice poll every earlier vote of this user goes first: with option 0
        // chosen, a vote for 2 leaves only 2. In a multiple-choice poll 0 and 2 both stay.
        if (!multiple)
            s.db.exec(QStringLiteral("DELETE FROM poll_votes WHERE poll_id = ? AND user_id = ?"),
                      {pollId, r.userId});
        s.db.exec(
            QStringLiteral("INSERT INTO poll_votes (poll_id, user_id, option_index, seq) VALUES "
                           "(?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM poll_votes))"),
            {pollId, r.userId, index});
    }
    tx.commit();
    // Counted after the commit, so it includes this vote. The event carries only the tally and
    // does not say who voted.
    const QJsonArray tally = s.pollTallyJson(pollId, optionCount);
    s.broadcast(Service::roomChannel(room.id), QStringLiteral("poll.voted"),
                {{QStringLiteral("message_id"), messageId},
                 {QStringLiteral("poll_id"), pollId},
                 {QStringLiteral("tally"), tally}});
    return Reply::json({{QStringLiteral("poll_id"), pollId}, {QStringLiteral("tally"), tally}});
}

// Lists the pinned messages of a room, latest pin first. The times are text written by isoNow()
// with a fixed layout, so sorting them as text sorts them by time; the id settles equal times.
Reply pinned(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    QSqlQuery q =
        s.db.exec(QStringLiteral("SELECT id FROM messages WHERE room_id = ? AND pinned_at IS NOT "
                                 "NULL ORDER BY pinned_at DESC, id DESC"),
                  {room.id});
    QList<qint64> ids;
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return Reply::json({{QStringLiteral("messages"), s.messagesJson(ids)}});
}

// Lists all attachments of a room, newest first and without paging. Attachments do not store the
// room, hence the join through their messages.
Reply files(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    QSqlQuery q =
        s.db.exec(QStringLiteral("SELECT a.id FROM attachments a JOIN messages m ON m.id = "
                                 "a.message_id WHERE m.room_id = ? ORDER BY a.id DESC"),
                  {room.id});
    QJsonArray out;
    while (q.next())
        out.append(s.attachmentJson(q.value(0).toLongLong()));
    return Reply::json({{QStringLiteral("files"), out}});
}

// Finds text in the messages of every room the caller belongs to within the tenant and returns the
// newest 50 matches. No single room is named, so membership is enforced inside the query.
Reply search(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    // Cut to length before the escaping below, so the cut cannot fall between a backslash and the
    // character it escapes.
    QString q = r.queryValue(QStringLiteral("q")).trimmed().left(200);
    // Without this an empty term would become the pattern "%%", which matches any text.
    if (q.isEmpty())
        return Reply::json({{QStringLiteral("messages"), QJsonArray()}});
    // Backslashes have to be escaped first, or the ones added for the wildcards would be doubled.
    // The term "50%_a" ends up as "50\%\_a" and matches literally.
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    q.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    q.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // The join on room_members drops rooms the caller is not in. Only the message body is
    // compared, so the question of a poll is not found.
    QSqlQuery rows = s.db.exec(
        QStringLiteral(
            "SELECT m.id, r.id, r.name, r.type FROM messages m JOIN rooms r ON r.id = m.room_id "
            "JOIN room_members rm ON rm.room_id = r.id AND rm.user_id = ? WHERE r.tenant_id = ? "
            "AND m.type = 'normal' AND m.body LIKE ? ESCAPE '\\' ORDER BY m.id DESC LIMIT 50"),
        {r.userId, t.id, QLatin1Char('%') + q + QLatin1Char('%')});
    QJsonArray out;
    while (rows.next()) {
        QJsonObject m = s.messageJson(rows.value(0).toLongLong());
        // Results come from different rooms, so each message also gets a short description of its
        // own room.
        m.insert(QStringLiteral("chat_room"),
                 QJsonObject{{QStringLiteral("id"), rows.value(1).toLongLong()},
                             {QStringLiteral("name"), Service::nullable(rows.value(2))},
                             {QStringLiteral("type"), rows.value(3).toString()}});
        out.append(m);
    }
    return Reply::json({{QStringLiteral("messages"), out}});
}

} // namespace

// Ties the handlers to their paths. Each route keeps the default of requiring a bearer token,
// which is why the handlers can rely on r.userId. The routes hold a reference to the service, so
// it must outlive the front's use of them.
void registerMessageRoutes(HttpFront &f, Service &s)
{
    // This placeholder is the tenant and becomes params[0] in every handler; the id in a route's
    // own path is therefore parameter 1.
    const QString base = QStringLiteral("/api/mobile/{}");
    auto add = [&](const char *method, const QString &path, Reply (*fn)(Service &, Request &)) {
        // The function pointer is captured by value, because the stored handler is called long
        // after this function has returned.
        f.addRoute(QString::fromLatin1(method), base + path,
                   [&s, fn](Request &r) { return fn(s, r); });
    };
    add("GET", QStringLiteral("/rooms/{}/messages"), listMessages);
    add("POST", QStringLiteral("/rooms/{}/messages"), postMessage);
    add("PATCH", QStringLiteral("/messages/{}"), editMessage);
    add("DELETE", QStringLiteral("/messages/{}"), deleteMessage);
    add("POST", QStringLiteral("/messages/{}/pin"), togglePin);
    add("POST", QStringLiteral("/messages/{}/reactions"), toggleReaction);
    add("GET", QStringLiteral("/attachments/{}"), getAttachment);
    add("DELETE", QStringLiteral("/attachments/{}"), deleteAttachment);
    add("POST", QStringLiteral("/rooms/{}/polls"), createPoll);
    add("POST", QStringLiteral("/polls/{}/vote"), vote);
    add("GET", QStringLiteral("/rooms/{}/pinned"), pinned);
    add("GET", QStringLiteral("/rooms/{}/files"), files);
    add("GET", QStringLiteral("/search"), search);
}

} // namespace tamiro::devserver
