// Rooms, DMs, membership, read markers, the tenant directory and incoming webhooks.

#include "http_front.h"
#include "pusher_server.h"
#include "service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

namespace tamiro::devserver {

namespace {

// Reads a list of ids from the body. A missing or null field gives an empty list, or a 422 when
// required is set; an empty array passes in both cases. Order and duplicates are kept: reorder
// depends on the order, while createGroup and startDm remove duplicates with a set.
QList<qint64> intList(const QJsonObject &body, const QString &key, bool required)
{
    const QJsonValue v = body.value(key);
    if (v.isUndefined() || v.isNull()) {
        if (required)
            throw HttpError(422, QStringLiteral("The %1 field is required.").arg(key));
        return {};
    }
    if (!v.isArray())
        throw HttpError(422, QStringLiteral("The %1 field must be a list of ids.").arg(key));
    QList<qint64> out;
    const QJsonArray a = v.toArray();
    if (a.size() > 1000)
        throw HttpError(422, QStringLiteral("The %1 field has too many entries.").arg(key));
    for (const QJsonValue &e : a) {
        // requireInt takes an object and a key, so each entry is wrapped in a small object under
        // the list's own key. An entry that is not an integer is then handled like any other
        // integer field, under the name the client sent.
        const QJsonObject wrap{{key, e}};
        out.append(requireInt(wrap, key));
    }
    return out;
}

// Supplies the names for the system lines. If no such user exists, the result is an empty string.
QString userName(Service &s, qint64 userId)
{
    return s.db.scalar(QStringLiteral("SELECT name FROM users WHERE id = ?"), {userId}).toString();
}

// Used wherever a client names other users, so that nobody from outside the tenant can be put into
// one of its rooms.
bool isTenantMember(Service &s, qint64 tenantId, qint64 userId)
{
    return s.db.exists(
        QStringLiteral("SELECT 1 FROM tenant_members WHERE tenant_id = ? AND user_id = ?"),
        {tenantId, userId});
}

// The read marker starts at the newest message, so what was written before someone joined does not
// lie beyond their marker. In an empty room MAX gives NULL and the marker stays NULL, which
// markRead counts as 0. The room id is bound twice, for the new row and for the subquery.
void addRoomMember(Service &s, qint64 roomId, qint64 userId, const QString &role)
{
    s.db.exec(QStringLiteral("INSERT INTO room_members (room_id, user_id, role, joined_at, "
                             "last_read_message_id) VALUES (?, ?, ?, ?, (SELECT MAX(id) FROM "
                             "messages WHERE room_id = ?))"),
              {roomId, userId, role, isoNow(), roomId});
}

// A system line in the room ("…を追加しました"), stored and announced like any message.
qint64 systemLine(Service &s, const RoomRef &room, qint64 actorId, const QString &text)
{
    // Returns the id of the stored message. The callers hold it until their transaction is
    // committed and then pass it to announceNewMessage.
    return s.storeMessage(room, actorId, QStringLiteral("system"), text, std::nullopt, {});
}

// Lists the caller's rooms in a tenant; the join on the caller's membership row leaves out rooms
// they are not in and lets the order use their own sort_order. The where and order texts are
// pasted into the SQL unescaped, so they must be fixed strings from the code, not request data.
QJsonArray roomList(Service &s, const TenantRef &t, qint64 userId, const QString &where,
                    const QString &order)
{
    QJsonArray out;
    QSqlQuery q = s.db.exec(
        QStringLiteral("SELECT r.id FROM rooms r JOIN room_members rm ON "
                       "rm.room_id = r.id AND rm.user_id = ? WHERE r.tenant_id = ? AND ") +
            where + QStringLiteral(" ORDER BY ") + order,
        {userId, t.id});
    while (q.next())
        out.append(s.roomJson(q.value(0).toLongLong(), userId));
    return out;
}

// Creates a group with the caller as owner. Everything that can be refused is checked before the
// transaction starts, and one listed user from outside the tenant refuses the whole request.
Reply createGroup(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const QJsonObject body = r.jsonBody();
    const QString name = requireString(body, QStringLiteral("name"), 120).trimmed();
    if (name.isEmpty())
        throw HttpError(422, QStringLiteral("The name field is required."));
    const auto description = optionalString(body, QStringLiteral("description"), 1000);
    const QList<qint64> members = intList(body, QStringLiteral("member_user_ids"), false);
    for (qint64 id : members)
        if (!isTenantMember(s, t.id, id))
            throw HttpError(422, QStringLiteral("User %1 is not a member of this tenant.").arg(id));

    // The room, its members and its first line are committed together, so no other reader finds a
    // group without an owner.
    Store::Transaction tx(s.db);
    const QString now = isoNow();
    const qint64 roomId = s.db.insert(
        QStringLiteral("INSERT INTO rooms (tenant_id, type, name, description, created_by, "
                       "created_at) VALUES (?, 'group', ?, ?, ?, ?)"),
        {t.id, name,
         description && !description->trimmed().isEmpty()
             ? QVariant(description->trimmed())
             : QVariant(QMetaType::fromType<QString>()),
         r.userId, now});
    addRoomMember(s, roomId, r.userId, QStringLiteral("owner"));
    // The set drops repeated ids, and the caller is skipped because they were just added as owner.
    // If user 7 sends [5, 5, 7], only 5 is added here.
    for (qint64 id : QSet<qint64>(members.begin(), members.end()))
        if (id != r.userId)
            addRoomMember(s, roomId, id, QStringLiteral("member"));
    // The reference is filled in by hand, since the values are all known here and a lookup through
    // requireRoom would just read them back.
    RoomRef room{roomId, t.id, QStringLiteral("group"), name, {}, false, QStringLiteral("owner")};
    const qint64 line = systemLine(
        s, room, r.userId, userName(s, r.userId) + QStringLiteral(" がグループを作成しました"));
    tx.commit();
    // Announced after the commit, so a client that reacts by loading the room finds the message
    // already stored.
    s.announceNewMessage(room, line);
    return Reply::json({{QStringLiteral("room"), s.roomJson(roomId, r.userId)}}, 201);
}

// Joins two views of the room: the room object with its full member list, and the caller's own
// membership row with their personal settings and read marker.
Reply roomDetail(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    QJsonObject roomObject = s.roomJson(room.id, r.userId);
    roomObject.insert(QStringLiteral("members"), s.roomMembersJson(room.id));
    QSqlQuery q = s.db.exec(QStringLiteral("SELECT role, notify_level, favorited_at, "
                                           "last_read_message_id FROM room_members WHERE room_id = "
                                           "? AND user_id = ?"),
                            {room.id, r.userId});
    q.next();
    const QJsonObject membership{
        {QStringLiteral("role"), q.value(0).toString()},
        {QStringLiteral("notify_level"), Service::nullable(q.value(1))},
        {QStringLiteral("favorited_at"), Service::nullable(q.value(2))},
        {QStringLiteral("last_read_message_id"), Service::nullable(q.value(3))}};
    return Reply::json(
        {{QStringLiteral("room"), roomObject}, {QStringLiteral("current_membership"), membership}});
}

// Replaces the name and the description together. The name is required each time, and a missing or
// blank description clears the stored one to NULL, so a client changing one of them has to send
// both.
Reply updateRoom(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    Service::requireManager(room);
    if (!room.isGroup())
        throw HttpError(422, QStringLiteral("Only groups have a name and a description."));
    const QJsonObject body = r.jsonBody();
    const QString name = requireString(body, QStringLiteral("name"), 120).trimmed();
    if (name.isEmpty())
        throw HttpError(422, QStringLiteral("The name field is required."));
    const QString description =
        optionalString(body, QStringLiteral("description"), 1000).value_or(QString()).trimmed();
    s.db.exec(
        QStringLiteral("UPDATE rooms SET name = ?, description = ? WHERE id = ?"),
        {name,
         description.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(description),
         room.id});
    const QJsonObject json = s.roomJson(room.id, r.userId);
    // roomJson is built for a particular user, so the event does not carry that object. It picks
    // out the fields that are the same for everyone in the room.
    s.broadcast(Service::roomChannel(room.id), QStringLiteral("room.updated"),
                {{QStringLiteral("room_id"), room.id},
                 {QStringLiteral("name"), name},
                 {QStringLiteral("description"), json.value(QStringLiteral("description"))}});
    return Reply::json({{QStringLiteral("room"), json}});
}

Reply deleteRoom(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    // Stricter than the manager check used for other changes: an admin can edit a group but cannot
    // delete it.
    if (room.role != QLatin1String("owner"))
        throw HttpError(403, QStringLiteral("Only the owner may delete this group."));
    if (!room.isGroup())
        throw HttpError(422, QStringLiteral("Only groups can be deleted."));
    // Read before the delete, because the list is still needed afterwards to tell the former
    // members about their unread counts.
    const QList<qint64> members = s.roomMemberIds(room.id);
    Store::Transaction tx(s.db);
    s.db.exec(QStringLiteral("DELETE FROM rooms WHERE id = ?"), {room.id});
    tx.commit();
    // The event goes out before the channel is revoked; in the other order its subscribers would
    // no longer be there to receive it.
    s.broadcast(Service::roomChannel(room.id), QStringLiteral("room.deleted"),
                {{QStringLiteral("room_id"), room.id}});
    // The realtime server is optional, so the pointer is tested before use here and in
    // removeMember.
    if (s.realtime)
        s.realtime->revokeChannel(Service::roomChannel(room.id));
    s.announceUnread(t.id, 0, members);
    return Reply::json({});
}

// Stores the caller's own room order, numbered from 1 in list order: [30, 10, 20] gives room 30
// position 1, room 10 position 2 and room 20 position 3. The order is kept on the membership row,
// so other members are not affected. Rooms left out keep their old position, and for a repeated id
// the last position counts.
Reply reorder(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const QList<qint64> ids = intList(r.jsonBody(), QStringLiteral("ordered_ids"), true);
    // Checks and updates alternate in the loop, so an id can be refused after earlier ones were
    // written. The transaction is there so that such a request is not committed in part.
    Store::Transaction tx(s.db);
    int position = 1;
    for (qint64 id : ids) {
        if (!s.db.exists(
                QStringLiteral("SELECT 1 FROM rooms r JOIN room_members rm ON rm.room_id = "
                               "r.id WHERE r.id = ? AND r.tenant_id = ? AND rm.user_id = ?"),
                {id, t.id, r.userId}))
            throw HttpError(422, QStringLiteral("Room %1 is not one of your rooms.").arg(id));
        s.db.exec(QStringLiteral(
                      "UPDATE room_members SET sort_order = ? WHERE room_id = ? AND user_id = ?"),
                  {position++, id, r.userId});
    }
    tx.commit();
    return Reply::json({});
}

// The level is stored on the caller's membership row, so it changes notifications for this user in
// this room and for nobody else.
Reply notifyLevel(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    const QString level = requireString(r.jsonBody(), QStringLiteral("notify_level"), 16);
    if (level != QLatin1String("all") && level != QLatin1String("mention") &&
        level != QLatin1String("none"))
        throw HttpError(422, QStringLiteral("The notify_level must be all, mention or none."));
    s.db.exec(QStringLiteral(
                  "UPDATE room_members SET notify_level = ? WHERE room_id = ? AND user_id = ?"),
              {level, room.id, r.userId});
    return Reply::json({{QStringLiteral("notify_level"), level}});
}

// A toggle without a body: NULL becomes the current time and a time becomes NULL. Sending the
// request twice therefore ends where it began, and a client should take the state from the reply.
Reply favorite(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    const QVariant current = s.db.scalar(
        QStringLiteral("SELECT favorited_at FROM room_members WHERE room_id = ? AND user_id = ?"),
        {room.id, r.userId});
    const QVariant next =
        current.isNull() ? QVariant(isoNow()) : QVariant(QMetaType::fromType<QString>());
    s.db.exec(QStringLiteral(
                  "UPDATE room_members SET favorited_at = ? WHERE room_id = ? AND user_id = ?"),
              {next, room.id, r.userId});
    return Reply::json({{QStringLiteral("favorited_at"), Service::nullable(next)}});
}

// Moves the caller's read marker and returns the marker actually stored, which may differ from the
// one requested, along with the unread count that follows from it.
Reply markRead(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    // The request is limited from both sides. With the marker at 40 and the newest message at 50,
    // a request for 45 gives 45, one for 99 gives 50 and one for 30 leaves 40.
    const qint64 requested = requireInt(r.jsonBody(), QStringLiteral("last_read_message_id"));
    const qint64 newest =
        s.db.scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM messages WHERE room_id = ?"),
                    {room.id})
            .toLongLong();
    // A member who has read nothing has a NULL marker. It is read as 0 so that the comparison
    // below works on plain numbers.
    const qint64 current =
        s.db.scalar(
                QStringLiteral("SELECT COALESCE(last_read_message_id, 0) FROM room_members WHERE "
                               "room_id = ? AND user_id = ?"),
                {room.id, r.userId})
            .toLongLong();
    // The marker only moves forward and never past the newest message.
    const qint64 marker = std::max(current, std::min(requested, newest));
    // An unchanged marker means no write and no event, so clients may repeat the request freely
    // without causing traffic.
    if (marker != current) {
        s.db.exec(
            QStringLiteral("UPDATE room_members SET last_read_message_id = ? WHERE room_id = ? "
                           "AND user_id = ?"),
            {marker, room.id, r.userId});
        // Sent to the caller alone, for their other connections; nobody else's unread count has
        // changed.
        s.announceUnread(t.id, room.id, {r.userId});
    }
    return Reply::json({{QStringLiteral("last_read_message_id"), marker},
                        {QStringLiteral("unread_count"), s.roomUnread(room.id, r.userId)}});
}

// Gives one entry for each member, the caller included. A null marker belongs to someone who has
// not read any message, for example after joining an empty room.
Reply receipts(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    QJsonArray out;
    QSqlQuery q =
        s.db.exec(QStringLiteral("SELECT rm.user_id, rm.last_read_message_id, u.name FROM "
                                 "room_members rm JOIN users u ON u.id = rm.user_id WHERE "
                                 "rm.room_id = ? ORDER BY rm.user_id"),
                  {room.id});
    while (q.next())
        out.append(
            QJsonObject{{QStringLiteral("user_id"), q.value(0).toLongLong()},
                        {QStringLiteral("last_read_message_id"), Service::nullable(q.value(1))},
                        {QStringLiteral("name"), q.value(2).toString()}});
    return Reply::json({{QStringLiteral("receipts"), out}});
}

// Adds one user to a group. The checks go from the caller's rights to the new role and then to the
// user, and nothing is written until they have all passed.
Reply addMember(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    Service::requireManager(room);
    if (!room.isGroup())
        throw HttpError(422, QStringLiteral("Members can only be added to groups."));
    const QJsonObject body = r.jsonBody();
    const qint64 userId = requireInt(body, QStringLiteral("user_id"));
    const QString role =
        optionalString(body, QStringLiteral("role"), 16).value_or(QStringLiteral("member"));
    if (role != QLatin1String("member") && role != QLatin1String("admin"))
        throw HttpError(422, QStringLiteral("The role must be member or admin."));
    // An admin passes the manager check above but may add ordinary members only; otherwise admins
    // could multiply without the owner.
    if (role == QLatin1String("admin") && room.role != QLatin1String("owner"))
        throw HttpError(403, QStringLiteral("Only the owner may add admins."));
    if (!isTenantMember(s, t.id, userId))
        throw HttpError(422, QStringLiteral("The user is not a member of this tenant."));
    // An existing member gets a 409 and keeps their role, so this call cannot be used to promote
    // or demote someone.
    if (!s.roomRole(room.id, userId).isEmpty())
        throw HttpError(409, QStringLiteral("The user is already a member of this room."));
    Store::Transaction tx(s.db);
    // The member is added before the line is stored. Their marker is taken from the messages up to
    // that moment, so the line about their joining comes after it.
    addRoomMember(s, room.id, userId, role);
    const qint64 line = systemLine(s, room, r.userId,
                                   userName(s, r.userId) + QStringLiteral(" が ") +
                                       userName(s, userId) + QStringLiteral(" を追加しました"));
    tx.commit();
    s.announceNewMessage(room, line);
    return Reply::json({{QStringLiteral("members"), s.roomMembersJson(room.id)}}, 201);
}

// Serves both leaving and removing someone else, told apart by whether the target is the caller.
// Leaving needs no manager role. Removing does, and it also protects the owner from everyone and
// an admin from other admins.
Reply removeMember(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    const qint64 userId = r.idParam(2);
    const QString targetRole = s.roomRole(room.id, userId);
    if (targetRole.isEmpty())
        throw HttpError(404, QStringLiteral("The user is not a member of this room."));
    const bool leaving = userId == r.userId;
    // Only two-person and memo rooms have this type. A room of type group_dm passes and can be
    // left.
    if (room.type == QLatin1String("direct"))
        throw HttpError(422, QStringLiteral("A direct message cannot be left."));
    if (!leaving) {
        Service::requireManager(room);
        if (targetRole == QLatin1String("owner"))
            throw HttpError(403, QStringLiteral("The owner cannot be removed."));
        if (targetRole == QLatin1String("admin") && room.role != QLatin1String("owner"))
            throw HttpError(403, QStringLiteral("Only the owner may remove an admin."));
    }
    Store::Transaction tx(s.db);
    const QString text = leaving ? userName(s, userId) + QStringLiteral(" が退出しました")
                                 : userName(s, r.userId) + QStringLiteral(" が ") +
                                       userName(s, userId) + QStringLiteral(" を削除しました");
    // Stored before the membership row is deleted, so someone who leaves is still a member when
    // their own line is written.
    const qint64 line = systemLine(s, room, r.userId, text);
    s.db.exec(QStringLiteral("DELETE FROM room_members WHERE room_id = ? AND user_id = ?"),
              {room.id, userId});
    // Reached only when the owner leaves, since removing an owner is refused above. If a member
    // joined in January and an admin in March, the admin takes over, because the role is compared
    // before the joining date.
    if (targetRole == QLatin1String("owner")) {
        // A group keeps an owner: the longest-standing admin, else the longest-standing member.
        const QVariant heir = s.db.scalar(
            QStringLiteral("SELECT user_id FROM room_members WHERE room_id = ? ORDER BY CASE role "
                           "WHEN 'admin' THEN 0 ELSE 1 END, joined_at, user_id LIMIT 1"),
            {room.id});
        // No valid result means that the last member has left, so there is nobody to promote.
        if (heir.isValid())
            s.db.exec(
                QStringLiteral(
                    "UPDATE room_members SET role = 'owner' WHERE room_id = ? AND user_id = ?"),
                {room.id, heir});
    }
    tx.commit();
    // The former member's sockets stop hearing the room before anything more is said in it.
    if (s.realtime)
        s.realtime->revokeChannel(Service::roomChannel(room.id), QString::number(userId));
    s.announceNewMessage(room, line);
    // The removed user is no longer reached through the room, so they are told separately that
    // their unread total has changed.
    s.announceUnread(t.id, 0, {userId});
    return Reply::json({});
}

// Finds the conversation with exactly the given people or creates it, so repeated calls lead to
// the same room. The number of others decides the kind: none gives the memo room, one a direct
// room, two or more a group_dm.
Reply startDm(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const QJsonObject body = r.jsonBody();
    // Accepts a list in user_ids or a single user_id. A missing or empty list falls back to the
    // single field, which is then required.
    QList<qint64> others = intList(body, QStringLiteral("user_ids"), false);
    if (others.isEmpty())
        others.append(requireInt(body, QStringLiteral("user_id")));
    QSet<qint64> set(others.begin(), others.end());
    for (qint64 id : set)
        if (!isTenantMember(s, t.id, id))
            throw HttpError(422, QStringLiteral("User %1 is not a member of this tenant.").arg(id));
    // Clients may list the caller too. Removing them here makes the size of the set the number of
    // other people, which the cases below depend on.
    set.remove(r.userId);

    // Covers the search as well as the inserts, so a new room is committed together with its
    // members.
    Store::Transaction tx(s.db);
    qint64 roomId = 0;
    if (set.isEmpty()) {
        // The memo room: a direct room with oneself.
        roomId = s.db.scalar(QStringLiteral("SELECT r.id FROM rooms r JOIN room_members rm ON "
                                            "rm.room_id = r.id WHERE r.tenant_id = ? AND "
                                            "r.is_self_dm = 1 AND rm.user_id = ?"),
                             {t.id, r.userId})
                     .toLongLong();
        // A query without a result converts to 0, which stands for "not found" here and in the
        // loop below.
        if (!roomId) {
            roomId =
                s.db.insert(QStringLiteral("INSERT INTO rooms (tenant_id, type, is_self_dm, "
                                           "created_by, created_at) VALUES (?, 'direct', 1, ?, ?)"),
                            {t.id, r.userId, isoNow()});
            addRoomMember(s, roomId, r.userId, QStringLiteral("owner"));
        }
    } else {
        const QString type =
            set.size() == 1 ? QStringLiteral("direct") : QStringLiteral("group_dm");
        // Existing rooms are compared by their complete member set, so the caller has to be in it
        // as well. If user 1 asks for 2 and 3, the wanted set is {1, 2, 3}; a room that also has
        // user 4 does not match and a new one is created.
        QSet<qint64> wanted = set;
        wanted.insert(r.userId);
        QSqlQuery q =
            s.db.exec(QStringLiteral("SELECT r.id FROM rooms r JOIN room_members rm ON "
                                     "rm.room_id = r.id WHERE r.tenant_id = ? AND r.type = ? "
                                     "AND r.is_self_dm = 0 AND rm.user_id = ?"),
                      {t.id, type, r.userId});
        // Ends at the first match, so the member list is not loaded for the remaining rooms.
        while (q.next() && !roomId) {
            const QList<qint64> members = s.roomMemberIds(q.value(0).toLongLong());
            if (QSet<qint64>(members.begin(), members.end()) == wanted)
                roomId = q.value(0).toLongLong();
        }
        if (!roomId) {
            roomId = s.db.insert(QStringLiteral("INSERT INTO rooms (tenant_id, type, created_by, "
                                                "created_at) VALUES (?, ?, ?, ?)"),
                                 {t.id, type, r.userId, isoNow()});
            addRoomMember(s, roomId, r.userId, QStringLiteral("owner"));
            for (qint64 id : set)
                addRoomMember(s, roomId, id, QStringLiteral("member"));
        }
    }
    // Unlike createGroup, this stores no system line and announces nothing. The reply has the same
    // form for a room that was found and one that was created.
    tx.commit();
    return Reply::json({{QStringLiteral("room"), s.roomJson(roomId, r.userId)}});
}

// Searches the tenant's members by part of their name or email and returns at most 50. An empty
// search text becomes the pattern %%, which matches any name, so it lists the first members by
// position.
Reply searchUsers(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    QString q = r.queryValue(QStringLiteral("q")).trimmed().left(100);
    // The backslash must be escaped first; done later, it would double the backslashes that the
    // other two steps add. The text 50%_ becomes 50\%\_ and is searched for literally, with the
    // ESCAPE clause in the query as the counterpart.
    q.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    q.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    q.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    const QString like = QLatin1Char('%') + q + QLatin1Char('%');
    const bool includeSelf = r.queryValue(QStringLiteral("include_self")) == QLatin1String("1") ||
                             r.queryValue(QStringLiteral("include_self")) == QLatin1String("true");
    // With 0 the subquery below looks for members of room 0, finds none and so excludes nobody.
    qint64 excludeRoom = 0;
    if (r.hasQuery(QStringLiteral("exclude_room_id"))) {
        excludeRoom = parseIntField(r.queryValue(QStringLiteral("exclude_room_id")),
                                    QStringLiteral("exclude_room_id"));
        // The exclusion lists who is *not* in the room, so it answers only for the room's own
        // members (and says nothing about whether a foreign room exists).
        if (!s.db.exists(QStringLiteral("SELECT 1 FROM rooms r JOIN room_members rm ON "
                                        "rm.room_id = r.id WHERE r.id = ? AND r.tenant_id = ? "
                                        "AND rm.user_id = ?"),
                         {excludeRoom, t.id, r.userId}))
            throw HttpError(403, QStringLiteral("You are not a member of this room"));
    }
    QJsonArray users;
    QSqlQuery rows = s.db.exec(
        QStringLiteral(
            "SELECT u.id, u.name, u.email, u.avatar_url FROM users u JOIN tenant_members "
            "tm ON tm.user_id = u.id WHERE tm.tenant_id = ? AND (u.name LIKE ? ESCAPE '\\' "
            "OR u.email LIKE ? ESCAPE '\\') AND (? = 1 OR u.id != ?) AND u.id NOT IN "
            "(SELECT user_id FROM room_members WHERE room_id = ?) ORDER BY tm.position, "
            "u.id LIMIT 50"),
        {t.id, like, like, includeSelf ? 1 : 0, r.userId, excludeRoom});
    while (rows.next())
        users.append(QJsonObject{{QStringLiteral("id"), rows.value(0).toLongLong()},
                                 {QStringLiteral("name"), rows.value(1).toString()},
                                 {QStringLiteral("email"), Service::nullable(rows.value(2))},
                                 {QStringLiteral("avatar_url"), Service::nullable(rows.value(3))}});
    return Reply::json({{QStringLiteral("users"), users}});
}

// --- webhooks ------------------------------------------------------------------------------------

Reply listWebhooks(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    Service::requireManager(room);
    QJsonArray out;
    QSqlQuery q = s.db.exec(QStringLiteral("SELECT id FROM webhooks WHERE room_id = ? ORDER BY id"),
                            {room.id});
    // webhookJson is called without a token here. The table holds just a hash and the last four
    // characters, so the list has no full token to give.
    while (q.next())
        out.append(s.webhookJson(q.value(0).toLongLong()));
    return Reply::json({{QStringLiteral("webhooks"), out}});
}

// Creates the webhook together with a bot user of the same name, under which its messages are
// later stored. Both rows are committed together.
Reply createWebhook(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    Service::requireManager(room);
    const QString name = requireString(r.jsonBody(), QStringLiteral("name"), 80).trimmed();
    if (name.isEmpty())
        throw HttpError(422, QStringLiteral("The name field is required."));
    Store::Transaction tx(s.db);
    const QString now = isoNow();
    // The bot comes first because the webhook row refers to its id. It gets no tenant_members row
    // here, and searchUsers joins on that table, so it does not turn up as a person to add.
    const qint64 bot =
        s.db.insert(QStringLiteral("INSERT INTO users (name, is_bot, created_at) VALUES (?, 1, ?)"),
                    {name, now});
    // What is stored is the hash and a four-character hint, not the token itself. The hash is
    // taken over toLatin1 here and over toUtf8 in incomingWebhook, so the token has to stay within
    // ASCII for the two to agree.
    const QString token = Service::randomToken(24);
    const qint64 id = s.db.insert(
        QStringLiteral("INSERT INTO webhooks (room_id, name, token_hash, token_hint, "
                       "bot_user_id, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {room.id, name, Service::sha256Hex(token.toLatin1()), token.right(4), bot, r.userId, now});
    tx.commit();
    // This reply carries the token in plain form. It cannot be worked out from the stored hash
    // later, so a client that loses it needs a new webhook.
    return Reply::json({{QStringLiteral("webhook"), s.webhookJson(id, token)}}, 201);
}

Reply deleteWebhook(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const QVariant roomId =
        s.db.scalar(QStringLiteral("SELECT room_id FROM webhooks WHERE id = ?"), {r.idParam(1)});
    if (!roomId.isValid())
        throw HttpError(404, QStringLiteral("Webhook not found"));
    // The webhook was found by its id alone. Its room is now checked against the tenant and the
    // caller, and the manager role after that, before anything is deleted.
    const RoomRef room = s.requireRoom(t, roomId.toLongLong(), r.userId);
    Service::requireManager(room);
    // Removes the webhook row, after which incomingWebhook finds no match for its token. The bot's
    // users row is not touched here.
    s.db.exec(QStringLiteral("DELETE FROM webhooks WHERE id = ?"), {r.idParam(1)});
    return Reply::json({});
}

// Posts a message on behalf of an outside program. The secret in the path is the sole credential:
// it is hashed and looked up, and the row found supplies the room, the tenant and the bot that
// acts as sender. No user id from the request is involved.
Reply incomingWebhook(Service &s, Request &r)
{
    QSqlQuery q = s.db.exec(
        QStringLiteral("SELECT w.id, w.room_id, w.bot_user_id, r.tenant_id, r.type "
                       "FROM webhooks w JOIN rooms r ON r.id = w.room_id WHERE w.token_hash = ?"),
        {Service::sha256Hex(r.params.value(0).toUtf8())});
    if (!q.next())
        throw HttpError(404, QStringLiteral("Webhook not found"));
    const QString text = requireString(r.jsonBody(), QStringLiteral("text"), 10000);
    if (text.trimmed().isEmpty())
        throw HttpError(422, QStringLiteral("The text field is required."));
    // There is no user for requireRoom to check, so the reference is filled from the joined row.
    // Just the id, tenant and type are set; the name and role keep their initial values.
    RoomRef room;
    room.id = q.value(1).toLongLong();
    room.tenantId = q.value(3).toLongLong();
    room.type = q.value(4).toString();
    Store::Transaction tx(s.db);
    const qint64 messageId = s.storeMessage(room, q.value(2).toLongLong(), QStringLiteral("normal"),
                                            text, std::nullopt, {});
    // Committed together with the message, so last_used_at moves only for posts that were really
    // stored.
    s.db.exec(QStringLiteral("UPDATE webhooks SET last_used_at = ? WHERE id = ?"),
              {isoNow(), q.value(0)});
    tx.commit();
    s.announceNewMessage(room, messageId);
    return Reply::json({{QStringLiteral("ok"), true}, {QStringLiteral("message_id"), messageId}});
}

} // namespace

// The handlers hold a reference to the service, so it must outlive the front.
void registerRoomRoutes(HttpFront &f, Service &s)
{
    const QString base = QStringLiteral("/api/mobile/{}");
    // The handler is a plain function pointer, so the lambdas passed to add below must not capture
    // anything; they get the service as an argument instead.
    auto add = [&](const char *method, const QString &path, Reply (*fn)(Service &, Request &)) {
        f.addRoute(QString::fromLatin1(method), path, [&s, fn](Request &r) { return fn(s, r); });
    };
    // Groups follow the order set through reorder. Those with equal positions are sorted by latest
    // activity, where a room without messages counts from its creation time.
    add("GET", base + QStringLiteral("/rooms"), [](Service &s, Request &r) {
        const TenantRef t = s.requireTenant(r.params[0], r.userId);
        return Reply::json({{QStringLiteral("rooms"),
                             roomList(s, t, r.userId, QStringLiteral("r.type = 'group'"),
                                      QStringLiteral("rm.sort_order, COALESCE(r.last_message_at, "
                                                     "r.created_at) DESC, r.id"))}});
    });
    // Direct rooms ignore sort_order and are listed by latest activity alone, with the higher id
    // first on a tie.
    add("GET", base + QStringLiteral("/dm"), [](Service &s, Request &r) {
        const TenantRef t = s.requireTenant(r.params[0], r.userId);
        return Reply::json(
            {{QStringLiteral("rooms"),
              roomList(
                  s, t, r.userId, QStringLiteral("r.type IN ('direct', 'group_dm')"),
                  QStringLiteral("COALESCE(r.last_message_at, r.created_at) DESC, r.id DESC"))}});
    });
    add("POST", base + QStringLiteral("/rooms"), createGroup);
    add("POST", base + QStringLiteral("/rooms/reorder"), reorder);
    add("GET", base + QStringLiteral("/rooms/{}"), roomDetail);
    add("PATCH", base + QStringLiteral("/rooms/{}"), updateRoom);
    add("DELETE", base + QStringLiteral("/rooms/{}"), deleteRoom);
    add("PATCH", base + QStringLiteral("/rooms/{}/notify-level"), notifyLevel);
    add("PATCH", base + QStringLiteral("/rooms/{}/favorite"), favorite);
    add("POST", base + QStringLiteral("/rooms/{}/read"), markRead);
    add("GET", base + QStringLiteral("/rooms/{}/receipts"), receipts);
    add("POST", base + QStringLiteral("/rooms/{}/members"), addMember);
    // The second placeholder is the room and the third the user, which removeMember reads with
    // idParam(1) and idParam(2).
    add("DELETE", base + QStringLiteral("/rooms/{}/members/{}"), removeMember);
    add("POST", base + QStringLiteral("/dm/start"), startDm);
    add("GET", base + QStringLiteral("/tenant-users/search"), searchUsers);
    add("GET", base + QStringLiteral("/rooms/{}/webhooks"), listWebhooks);
    add("POST", base + QStringLiteral("/rooms/{}/webhooks"), createWebhook);
    add("DELETE", base + QStringLiteral("/webhooks/{}"), deleteWebhook);
    // Registered directly because add has no way to pass the final false. It is the one handler
    // here that does not read r.userId.
    f.addRoute(
        QStringLiteral("POST"), QStringLiteral("/hooks/{secret}"),
        [&s](Request &r) { return incomingWebhook(s, r); }, false);
}

} // namespace tamiro::devserver
