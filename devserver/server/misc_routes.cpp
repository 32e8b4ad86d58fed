// Tasks, notification settings, do-not-disturb, presence reports, push tokens and the update
// download.

#include "http_front.h"
#include "service.h"
#include "test_mode.h"

#include <QDateTime>
#include <QJsonArray>

namespace tamiro::devserver {

namespace {

// The full table of known setting keys with their default values. settingsJson starts from it and
// putSettings accepts no key outside it, so a key added here is at once both returned and
// writable, with no further list to update.
const QList<QPair<QString, bool>> &settingDefaults()
{
    static const QList<QPair<QString, bool>> defaults = {
        {QStringLiteral("mobile_push_all"), false}, {QStringLiteral("mention_email"), true},
        {QStringLiteral("mention_push"), true},     {QStringLiteral("dm_email"), false},
        {QStringLiteral("dm_push"), true},          {QStringLiteral("sound"), true},
        {QStringLiteral("desktop"), true}};
    return defaults;
}

// Puts the defaults into the object first and then lays the user's stored rows for this tenant
// over them, since insert replaces the value of an existing key. A user without rows gets the
// plain defaults; one stored row such as sound = 0 changes that key and leaves the rest.
QJsonObject settingsJson(Service &s, qint64 userId, qint64 tenantId)
{
    QJsonObject out;
    for (const auto &d : settingDefaults())
        out.insert(d.first, d.second);
    QSqlQuery q = s.db.exec(QStringLiteral("SELECT key, value FROM notification_settings WHERE "
                                           "user_id = ? AND tenant_id = ?"),
                            {userId, tenantId});
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toBool());
    return out;
}

Reply listTasks(Service &s, Request &r)
{
    // The query below filters by room id alone, so the tie to the tenant and to the caller rests
    // on these two calls. They have to come first.
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    const QString status = r.hasQuery(QStringLiteral("status"))
                               ? r.queryValue(QStringLiteral("status"))
                               : QStringLiteral("all");
    if (status != QLatin1String("open") && status != QLatin1String("done") &&
        status != QLatin1String("all"))
        throw HttpError(422, QStringLiteral("The status must be open, done or all."));
    // The status is bound twice. With "all" the first test holds for each row; with "open" it
    // fails and the second test does the filtering. The CASE puts tasks without a due time after
    // the dated ones, and the id settles ties so that the order is stable.
    QSqlQuery q =
        s.db.exec(QStringLiteral("SELECT id FROM tasks WHERE room_id = ? AND (? = 'all' OR "
                                 "status = ?) ORDER BY CASE WHEN due_at IS NULL THEN 1 ELSE 0 "
                                 "END, due_at, id"),
                  {room.id, status, status});
    QJsonArray out;
    while (q.next())
        out.append(s.taskJson(q.value(0).toLongLong()));
    return Reply::json({{QStringLiteral("tasks"), out}});
}

// Checks each field before the insert, so a refused request leaves no task behind. The stored row
// is then read back through taskJson, and the same object goes to the room's listeners and to the
// caller.
Reply createTask(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const RoomRef room = s.requireRoom(t, r.idParam(1), r.userId);
    const QJsonObject body = r.jsonBody();
    // The length limit is applied to the title as sent and the trimming follows, so the emptiness
    // test below also catches a title made of spaces.
    const QString title = requireString(body, QStringLiteral("title"), 200).trimmed();
    if (title.isEmpty())
        throw HttpError(422, QStringLiteral("The title field is required."));
    const auto text = optionalString(body, QStringLiteral("body"), 5000);
    // A null variant that still has a type. If the request has no due_at it stays as it is and is
    // bound as SQL NULL; assignee and messageId below work the same way.
    QVariant due(QMetaType::fromType<QString>());
    if (const auto d = optionalString(body, QStringLiteral("due_at"), 64)) {
        // Without a zone designator the time is the client's local time, as on this machine.
        const QDateTime when = QDateTime::fromString(*d, Qt::ISODateWithMs);
        // Text in another format and impossible dates such as 2024-02-30 both give an invalid
        // QDateTime and end here.
        if (!when.isValid())
            throw HttpError(422, QStringLiteral("The due_at field must be an ISO 8601 time."));
        due = isoUtc(when);
    }
    QVariant assignee(QMetaType::fromType<qint64>());
    if (const auto a = optionalInt(body, QStringLiteral("assignee_id"))) {
        // An empty role is how roomRole reports that the user is not in the room.
        if (s.roomRole(room.id, *a).isEmpty())
            throw HttpError(422, QStringLiteral("The assignee is not a member of this room."));
        assignee = *a;
    }
    QVariant messageId(QMetaType::fromType<qint64>());
    if (const auto m = optionalInt(body, QStringLiteral("message_id"))) {
        // The room id is part of the condition, so a message of another room is refused exactly
        // like one that does not exist.
        if (!s.db.exists(QStringLiteral("SELECT 1 FROM messages WHERE id = ? AND room_id = ?"),
                         {*m, room.id}))
            throw HttpError(422, QStringLiteral("The message is not in this room."));
        messageId = *m;
    }
    // A task starts as open, whatever status the body may contain, and completed_at is not filled
    // in here; updateTask sets it.
    const qint64 id = s.db.insert(
        QStringLiteral(
            "INSERT INTO tasks (room_id, message_id, title, body, assignee_id, creator_id, "
            "due_at, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'open', ?)"),
        {room.id, messageId, title,
         text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>()), assignee, r.userId, due,
         isoNow()});
    const QJsonObject json = s.taskJson(id);
    s.broadcast(Service::roomChannel(room.id), QStringLiteral("task.changed"),
                {{QStringLiteral("task"), json}});
    return Reply::json({{QStringLiteral("task"), json}}, 201);
}

// The path has a tenant and a task id but no room, so the room is looked up from the task and then
// checked like a room given in a path.
Reply updateTask(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const qint64 id = r.idParam(1);
    const QVariant roomId =
        s.db.scalar(QStringLiteral("SELECT room_id FROM tasks WHERE id = ?"), {id});
    if (!roomId.isValid())
        throw HttpError(404, QStringLiteral("Task not found"));
    // The lookup above finds a task by id in whatever tenant it belongs to. This call checks its
    // room against the tenant and the caller, so it must stay ahead of the update.
    const RoomRef room = s.requireRoom(t, roomId.toLongLong(), r.userId);
    const QString status = requireString(r.jsonBody(), QStringLiteral("status"), 16);
    if (status != QLatin1String("open") && status != QLatin1String("done"))
        throw HttpError(422, QStringLiteral("The status must be open or done."));
    // completed_at follows the status: "done" stamps the current time and "open" clears it to
    // NULL. Sending "done" again for a finished task moves the stamp to the later time.
    s.db.exec(QStringLiteral("UPDATE tasks SET status = ?, completed_at = ? WHERE id = ?"),
              {status,
               status == QLatin1String("done") ? QVariant(isoNow())
                                               : QVariant(QMetaType::fromType<QString>()),
               id});
    const QJsonObject json = s.taskJson(id);
    s.broadcast(Service::roomChannel(room.id), QStringLiteral("task.changed"),
                {{QStringLiteral("task"), json}});
    return Reply::json({{QStringLiteral("task"), json}});
}

Reply getSettings(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    return Reply::json({{QStringLiteral("settings"), settingsJson(s, r.userId, t.id)}});
}

// A partial update: keys missing from the body keep their stored or default value. The reply holds
// the complete merged settings, so a body of {} changes nothing and returns the current state.
Reply putSettings(Service &s, Request &r)
{
    const TenantRef t = s.requireTenant(r.params[0], r.userId);
    const QJsonObject body = r.jsonBody();
    QStringList known;
    for (const auto &d : settingDefaults())
        known.append(d.first);
    // The whole body is checked before the first write, so one bad key among good ones stores
    // nothing. The type test matters because toBool would turn 1 or "true" into false without
    // complaint.
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (!known.contains(it.key()))
            throw HttpError(422, QStringLiteral("Unknown setting %1.").arg(it.key()));
        if (!it.value().isBool())
            throw HttpError(422,
                            QStringLiteral("The %1 setting must be true or false.").arg(it.key()));
    }
    // Groups the writes below, so that several keys sent together are committed as one change.
    Store::Transaction tx(s.db);
    // The upsert needs a unique constraint on (user_id, tenant_id, key); it is what turns a second
    // write of the same key into an update.
    for (auto it = body.begin(); it != body.end(); ++it)
        s.db.exec(
            QStringLiteral("INSERT INTO notification_settings (user_id, tenant_id, key, value) "
                           "VALUES (?, ?, ?, ?) ON CONFLICT (user_id, tenant_id, key) DO UPDATE "
                           "SET value = excluded.value"),
            {r.userId, t.id, it.key(), it.value().toBool() ? 1 : 0});
    tx.commit();
    return Reply::json({{QStringLiteral("settings"), settingsJson(s, r.userId, t.id)}});
}

// Do-not-disturb is kept on the users row, so one value applies to the user in every tenant. Each
// call counts from now and replaces the earlier end time; it does not extend it.
Reply setDnd(Service &s, Request &r)
{
    const qint64 minutes = requireInt(r.jsonBody(), QStringLiteral("minutes"));
    if (minutes < 0 || minutes > 7 * 24 * 60)
        throw HttpError(422, QStringLiteral("The minutes must be between 0 and 10080."));
    QVariant until(QMetaType::fromType<QString>());
    // 0 leaves the variant null, which writes NULL and switches do-not-disturb off. A value of 90
    // gives an end 5400 seconds from now.
    if (minutes > 0)
        until = isoUtc(QDateTime::currentDateTimeUtc().addSecs(minutes * 60));
    s.db.exec(QStringLiteral("UPDATE users SET dnd_until = ? WHERE id = ?"), {until, r.userId});
    return Reply::json({{QStringLiteral("dnd_until"), Service::nullable(until)}});
}

// Keeps one row for each pair of user and device, so a phone and a desktop report separately. A
// repeated report refreshes reported_at even when away has not changed.
Reply presence(Service &s, Request &r)
{
    const QJsonObject body = r.jsonBody();
    const QString device = requireString(body, QStringLiteral("device_id"), 128).trimmed();
    if (device.isEmpty())
        throw HttpError(422, QStringLiteral("The device_id field is required."));
    const bool away = requireBool(body, QStringLiteral("away"));
    s.db.exec(QStringLiteral(
                  "INSERT INTO presence_reports (user_id, device_id, away, reported_at) VALUES "
                  "(?, ?, ?, ?) ON CONFLICT (user_id, device_id) DO UPDATE SET away = "
                  "excluded.away, reported_at = excluded.reported_at"),
              {r.userId, device, away ? 1 : 0, isoNow()});
    return Reply::json({});
}

// The token is the conflict key. When a token is registered again under another account, its row
// moves to that user, so one token belongs to one user at a time.
Reply pushRegister(Service &s, Request &r)
{
    const QJsonObject body = r.jsonBody();
    const QString token = requireString(body, QStringLiteral("token"), 4096);
    const QString platform = requireString(body, QStringLiteral("platform"), 32);
    const QString device = requireString(body, QStringLiteral("device_id"), 256);
    const QString version = requireString(body, QStringLiteral("app_version"), 64);
    // Trimming is used for this test alone. The token is stored exactly as sent, because
    // pushUnregister compares it as an exact string.
    if (token.trimmed().isEmpty())
        throw HttpError(422, QStringLiteral("The token field is required."));
    s.db.exec(
        QStringLiteral("INSERT INTO push_tokens (token, user_id, platform, device_id, app_version, "
                       "registered_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (token) DO UPDATE SET "
                       "user_id = excluded.user_id, platform = excluded.platform, device_id = "
                       "excluded.device_id, app_version = excluded.app_version, registered_at = "
                       "excluded.registered_at"),
        {token, r.userId, platform, device, version, isoNow()});
    return Reply::json({});
}

// The number of deleted rows is not looked at, so an unknown token, another user's token and a
// repeated call all get the same reply as a removal.
Reply pushUnregister(Service &s, Request &r)
{
    const QString token = requireString(r.jsonBody(), QStringLiteral("token"), 4096);
    // Only the owner's own registration can be removed.
    s.db.exec(QStringLiteral("DELETE FROM push_tokens WHERE token = ? AND user_id = ?"),
              {token, r.userId});
    return Reply::json({});
}

} // namespace

// The route handlers keep a reference to the service, so it has to outlive the front they are
// registered with.
void registerMiscRoutes(HttpFront &f, Service &s)
{
    // fn is captured by value because it is a parameter of this lambda; a reference to it would
    // dangle as soon as add returned.
    auto add = [&](const char *method, const QString &path, Reply (*fn)(Service &, Request &)) {
        f.addRoute(QString::fromLatin1(method), path, [&s, fn](Request &r) { return fn(s, r); });
    };
    // The first {} is the tenant, read by the handlers as params[0]; a second one is the room or
    // task id, read with idParam(1).
    const QString base = QStringLiteral("/api/mobile/{}");
    add("GET", base + QStringLiteral("/rooms/{}/tasks"), listTasks);
    add("POST", base + QStringLiteral("/rooms/{}/tasks"), createTask);
    add("PATCH", base + QStringLiteral("/tasks/{}"), updateTask);
    add("GET", base + QStringLiteral("/notification-settings"), getSettings);
    add("PUT", base + QStringLiteral("/notification-settings"), putSettings);
    // This path and the three after it have no tenant part, and their handlers work from r.userId
    // alone.
    add("POST", QStringLiteral("/api/mobile/dnd"), setDnd);
    add("POST", QStringLiteral("/api/mobile/presence"), presence);
    add("POST", QStringLiteral("/api/mobile/push/register"), pushRegister);
    add("DELETE", QStringLiteral("/api/mobile/push/unregister"), pushUnregister);
    f.addRoute(
        QStringLiteral("GET"), QStringLiteral("/downloads/{}"),
        [&s](Request &r) {
            // Without a test mode the name is empty and the first half of the next condition
            // already answers 404, so the pointer is not used below unless it is set.
            const QString name = s.testMode ? s.testMode->installerFileName() : QString();
            if (!s.testMode || r.params.value(0) != name)
                throw HttpError(404, QStringLiteral("Not found"));
            Reply reply = Reply::bytes(s.testMode->installerContent(), "application/octet-stream");
            // Tells a browser to save the bytes under this name instead of showing them.
            reply.headers.emplaceBack("Content-Disposition",
                                      "attachment; filename=\"" + name.toLatin1() + "\"");
            return reply;
        },
        false);
    f.addRoute(
        QStringLiteral("GET"), QStringLiteral("/release-notes"),
        [](Request &) {
            return Reply::html(QStringLiteral(
                "<!doctype html><meta charset=\"utf-8\"><title>リリースノート</title>"
                "<h1>リリースノート</h1><p>開発用サーバーのビルドです。</p>"));
        },
        false);
}

} // namespace tamiro::devserver
