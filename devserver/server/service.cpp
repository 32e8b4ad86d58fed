#include "service.h"

#include "pusher_server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

namespace tamiro::devserver {

Service::Service(Store &store, PusherServer *realtime, TestMode *testMode, ServiceConfig config)
    : db(store)
    , realtime(realtime)
    , testMode(testMode)
    , config(std::move(config))
{
}

// --- tokens ------------------------------------------------------------------------------------

QString Service::sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString Service::randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

qint64 Service::userForToken(const QByteArray &token)
{
    if (token.isEmpty() || token.size() > 512)
        return 0;
    // Only the hash is stored, so a copied database does not hand out sessions.
    return db
        .scalar(QStringLiteral("SELECT user_id FROM api_tokens WHERE token_hash = ? AND "
                               "revoked_at IS NULL"),
                {sha256Hex(token)})
        .toLongLong();
}

QString Service::issueToken(qint64 userId, const QString &deviceId, const QString &platform,
                            const QString &appVersion)
{
    const QString token = randomToken(32);
    db.insert(QStringLiteral("INSERT INTO api_tokens (token_hash, user_id, device_id, platform, "
                             "app_version, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
              {sha256Hex(token.toLatin1()), userId, deviceId, platform, appVersion, isoNow()});
    return token;
}

void Service::revokeToken(const QByteArray &token)
{
    db.exec(QStringLiteral("UPDATE api_tokens SET revoked_at = ? WHERE token_hash = ? AND "
                           "revoked_at IS NULL"),
            {isoNow(), sha256Hex(token)});
    // Realtime access granted under the token ends with it.
    if (realtime)
        realtime->revokeCredential(sha256Hex(token));
}

bool Service::sharesTenant(qint64 userId, qint64 otherId)
{
    return db.exists(
        QStringLiteral("SELECT 1 FROM tenant_members a JOIN tenant_members b ON "
                       "b.tenant_id = a.tenant_id WHERE a.user_id = ? AND b.user_id = ?"),
        {userId, otherId});
}

// --- access checks -----------------------------------------------------------------------------

TenantRef Service::requireTenant(const QString &code, qint64 userId)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, code, name FROM tenants WHERE code = ?"), {code});
    if (!q.next())
        throw HttpError(404, QStringLiteral("Tenant not found"));
    TenantRef t;
    t.id = q.value(0).toLongLong();
    t.code = q.value(1).toString();
    t.name = q.value(2).toString();
    const QVariant role = db.scalar(
        QStringLiteral("SELECT role FROM tenant_members WHERE tenant_id = ? AND user_id = ?"),
        {t.id, userId});
    if (!role.isValid())
        throw HttpError(403, QStringLiteral("You are not a member of this tenant"));
    t.role = role.toString();
    return t;
}

RoomRef Service::requireRoom(const TenantRef &tenant, qint64 roomId, qint64 userId)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, tenant_id, type, name, description, is_self_dm "
                               "FROM rooms WHERE id = ?"),
                {roomId});
    if (!q.next())
        throw HttpError(404, QStringLiteral("Room not found"));
    RoomRef r;
    r.id = q.value(0).toLongLong();
    r.tenantId = q.value(1).toLongLong();
    r.type = q.value(2).toString();
    r.name = q.value(3).toString();
    r.description = q.value(4).toString();
    r.selfDm = q.value(5).toBool();
    r.role = roomRole(r.id, userId);
    if (r.tenantId != tenant.id || r.role.isEmpty())
        throw HttpError(403, QStringLiteral("You are not a member of this room"));
    return r;
}

RoomRef Service::requireMessageRoom(const TenantRef &tenant, qint64 messageId, qint64 userId)
{
    const QVariant roomId =
        db.scalar(QStringLiteral("SELECT room_id FROM messages WHERE id = ?"), {messageId});
    if (!roomId.isValid())
        throw HttpError(404, QStringLiteral("Message not found"));
    return requireRoom(tenant, roomId.toLongLong(), userId);
}

void Service::requireManager(const RoomRef &room)
{
    if (room.role != QLatin1String("owner") && room.role != QLatin1String("admin"))
        throw HttpError(403, QStringLiteral("Only the owner or an admin of this room may do this"));
}

QString Service::roomRole(qint64 roomId, qint64 userId)
{
    return db
        .scalar(QStringLiteral("SELECT role FROM room_members WHERE room_id = ? AND user_id = ?"),
                {roomId, userId})
        .toString();
}

QList<qint64> Service::roomMemberIds(qint64 roomId)
{
    QList<qint64> ids;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT user_id FROM room_members WHERE room_id = ? ORDER BY user_id"),
        {roomId});
    while (q.next())
        ids.append(q.value(0).toLongLong());
    return ids;
}

// --- unread counts -----------------------------------------------------------------------------

int Service::roomUnread(qint64 roomId, qint64 userId)
{
    // Other people's messages after the read marker; system lines are not counted.
    return db
        .scalar(
            QStringLiteral(
                "SELECT COUNT(*) FROM messages m JOIN room_members rm ON rm.room_id = m.room_id "
                "WHERE m.room_id = ? AND rm.user_id = ? AND m.user_id != rm.user_id "
                "AND m.type = 'normal' AND m.id > COALESCE(rm.last_read_message_id, 0)"),
            {roomId, userId})
        .toInt();
}

int Service::tenantUnread(qint64 tenantId, qint64 userId)
{
    return db
        .scalar(
            QStringLiteral(
                "SELECT COUNT(*) FROM messages m JOIN room_members rm ON rm.room_id = m.room_id "
                "JOIN rooms r ON r.id = m.room_id WHERE r.tenant_id = ? AND rm.user_id = ? "
                "AND m.user_id != rm.user_id AND m.type = 'normal' "
                "AND m.id > COALESCE(rm.last_read_message_id, 0)"),
            {tenantId, userId})
        .toInt();
}

// --- messages ----------------------------------------------------------------------------------

namespace {

QList<qint64> mentionedIds(const QString &body, const QList<qint64> &members, qint64 authorId)
{
    QList<qint64> out;
    if (body.contains(QLatin1String("@channel"))) {
        for (qint64 id : members)
            if (id != authorId)
                out.append(id);
        return out;
    }
    static const QRegularExpression token(QStringLiteral("@u(\\d+)"));
    auto it = token.globalMatch(body);
    while (it.hasNext()) {
        const qint64 id = it.next().captured(1).toLongLong();
        if (members.contains(id) && !out.contains(id))
            out.append(id);
    }
    return out;
}

QStringList urlsIn(const QString &body)
{
    static const QRegularExpression url(QStringLiteral("https?://[^\\s<>()\\[\\]\"'`]+"));
    QStringList out;
    auto it = url.globalMatch(body);
    while (it.hasNext()) {
        QString u = it.next().captured(0);
        while (!u.isEmpty() && QStringLiteral(".,!?;:").contains(u.back()))
            u.chop(1);
        if (!out.contains(u))
            out.append(u);
    }
    return out;
}

} // namespace

qint64 Service::storeMessage(const RoomRef &room, qint64 userId, const QString &type,
                             const std::optional<QString> &body, std::optional<qint64> quotedId,
                             const QList<NewAttachment> &attachments)
{
    const QString now = isoNow();
    const qint64 id = db.insert(
        QStringLiteral("INSERT INTO messages (room_id, user_id, type, body, quoted_message_id, "
                       "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {room.id, userId, type, body ? QVariant(*body) : QVariant(QMetaType::fromType<QString>()),
         quotedId ? QVariant(*quotedId) : QVariant(QMetaType::fromType<qint64>()), now, now});
    for (const NewAttachment &a : attachments)
        db.insert(QStringLiteral("INSERT INTO attachments (message_id, original_name, mime_type, "
                                 "size_bytes, data, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                  {id, a.name, a.mimeType, qint64(a.data.size()), a.data, now});
    if (body && !body->isEmpty()) {
        for (qint64 mentioned : mentionedIds(*body, roomMemberIds(room.id), userId))
            db.exec(QStringLiteral("INSERT INTO mentions (message_id, user_id) VALUES (?, ?)"),
                    {id, mentioned});
        // Previews come only from the local catalogue: the devserver fetches nothing outside.
        int position = 0;
        for (const QString &url : urlsIn(*body)) {
            QSqlQuery q = db.exec(QStringLiteral("SELECT title, description, image, site_name FROM "
                                                 "link_preview_catalog WHERE url = ?"),
                                  {url});
            if (!q.next())
                continue;
            db.exec(QStringLiteral("INSERT INTO link_previews (message_id, position, url, title, "
                                   "description, image, site_name) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {id, position++, url, q.value(0), q.value(1), q.value(2), q.value(3)});
        }
    }
    db.exec(QStringLiteral("UPDATE rooms SET last_message_at = ? WHERE id = ?"), {now, room.id});
    db.exec(QStringLiteral("UPDATE room_members SET last_read_message_id = ? WHERE room_id = ? AND "
                           "user_id = ?"),
            {id, room.id, userId});
    return id;
}

void Service::announceNewMessage(const RoomRef &room, qint64 messageId)
{
    broadcast(roomChannel(room.id), QStringLiteral("message.sent"),
              QJsonObject{{QStringLiteral("message"), messageJson(messageId)}});
    const qint64 authorId =
        db.scalar(QStringLiteral("SELECT user_id FROM messages WHERE id = ?"), {messageId})
            .toLongLong();
    QList<qint64> others = roomMemberIds(room.id);
    others.removeAll(authorId);
    announceUnread(room.tenantId, room.id, others);
}

void Service::announceUnread(qint64 tenantId, qint64 roomId, const QList<qint64> &userIds)
{
    const QString code =
        db.scalar(QStringLiteral("SELECT code FROM tenants WHERE id = ?"), {tenantId}).toString();
    for (qint64 userId : userIds) {
        QJsonObject data{{QStringLiteral("tenant_code"), code},
                         {QStringLiteral("unread_count"), tenantUnread(tenantId, userId)}};
        if (roomId > 0) {
            data.insert(QStringLiteral("room_id"), roomId);
            data.insert(QStringLiteral("room_unread_count"), roomUnread(roomId, userId));
        }
        broadcast(userChannel(userId), QStringLiteral("tenant.unread.changed"), data);
    }
}

void Service::broadcast(const QString &channel, const QString &event, const QJsonObject &data)
{
    if (realtime)
        realtime->broadcast(channel, event, data);
}

QString Service::roomChannel(qint64 roomId)
{
    return QStringLiteral("private-room.") + QString::number(roomId);
}

QString Service::userChannel(qint64 userId)
{
    return QStringLiteral("private-user.") + QString::number(userId);
}

QJsonValue Service::nullable(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    return QJsonValue::fromVariant(value);
}

} // namespace tamiro::devserver
