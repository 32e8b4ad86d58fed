// The JSON the client reads: users, tenants, rooms, messages, tasks, webhooks.

#include "service.h"
#include "test_mode.h"

#include <QDateTime>
#include <QJsonDocument>

namespace tamiro::devserver {

namespace {
// Keeps SQL NULL apart from an empty string: NULL becomes JSON null, "" stays "". Columns declared
// NOT NULL are mostly read without this helper.
QJsonValue text(const QVariant &v)
{
    return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toString());
}
// Without the null test a missing id would reach the client as 0, which looks like a real number.
QJsonValue integer(const QVariant &v)
{
    return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toLongLong());
}
} // namespace

// The short user form embedded in rooms, quotes and tasks. An unknown id gives an empty object,
// and is_bot appears only when it is true, so readers have to treat its absence as false.
QJsonObject Service::userBrief(qint64 userId)
{
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT id, name, avatar_url, is_bot FROM users WHERE id = ?"), {userId});
    if (!q.next())
        return {};
    QJsonObject o{{QStringLiteral("id"), q.value(0).toLongLong()},
                  {QStringLiteral("name"), q.value(1).toString()},
                  {QStringLiteral("avatar_url"), text(q.value(2))}};
    if (q.value(3).toBool())
        o.insert(QStringLiteral("is_bot"), true);
    return o;
}

// The full form for the account itself. Unlike userBrief it throws for an unknown id, so a request
// made for a user who no longer exists ends as 401.
QJsonObject Service::userJson(qint64 userId)
{
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT id, name, email, avatar_url, dnd_until FROM users WHERE id = ?"),
        {userId});
    if (!q.next())
        throw HttpError(401, QStringLiteral("Unauthenticated."));
    QJsonValue dnd = QJsonValue::Null;
    const QString until = q.value(4).toString();
    // An expired time is reported as null although the row keeps it, so nothing has to clear the
    // column. The comparison is strict: a value of 10:00 is shown at 09:59 and is null from 10:00
    // on.
    if (!until.isEmpty() &&
        QDateTime::fromString(until, Qt::ISODateWithMs) > QDateTime::currentDateTimeUtc())
        dnd = until;
    return QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                       {QStringLiteral("name"), q.value(1).toString()},
                       {QStringLiteral("email"), text(q.value(2))},
                       {QStringLiteral("avatar_url"), text(q.value(3))},
                       {QStringLiteral("dnd_until"), dnd}};
}

// Tenants come in the member's own order, with the id settling equal positions. The id is selected
// for the unread count and is not sent; the client gets the code.
QJsonArray Service::tenantsJson(qint64 userId)
{
    QJsonArray out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT t.id, t.code, t.name, t.logo_url, tm.role FROM "
                                         "tenants t JOIN tenant_members tm ON tm.tenant_id = t.id "
                                         "WHERE tm.user_id = ? ORDER BY tm.position, t.id"),
                          {userId});
    while (q.next())
        out.append(QJsonObject{
            {QStringLiteral("code"), q.value(1).toString()},
            {QStringLiteral("name"), q.value(2).toString()},
            {QStringLiteral("logo_url"), text(q.value(3))},
            {QStringLiteral("role"), q.value(4).toString()},
            {QStringLiteral("unread_count"), tenantUnread(q.value(0).toLongLong(), userId)}});
    return out;
}

QJsonObject Service::appVersionsJson()
{
    // A test's object replaces the whole answer and is not merged with the defaults, so it has to
    // carry every key the client needs.
    if (testMode && testMode->appVersions())
        return *testMode->appVersions();
    // The name is taken from the test mode so that the download URL follows setInstaller.
    const QString installer =
        testMode ? testMode->installerFileName() : QStringLiteral("tamiro-update-setup.exe");
    // The paths added below begin with a slash, so one at the end of the origin would be doubled.
    // In the result, version "1.4.0" and build "12" make a latest of "1.4.0+12".
    const QString base = origin.toString(QUrl::StripTrailingSlash);
    // By default the running build is the latest one, so no update is offered.
    return QJsonObject{
        {QStringLiteral("windows"),
         QJsonObject{
             {QStringLiteral("latest"), config.appVersion + QLatin1Char('+') + config.buildNumber},
             {QStringLiteral("minimum"), QStringLiteral("0.0.0")},
             {QStringLiteral("download_url"), base + QStringLiteral("/downloads/") + installer},
             {QStringLiteral("release_notes_url"), base + QStringLiteral("/release-notes")}}}};
}

// userJson throws for an unknown user, so no partial answer with an empty user is built.
QJsonObject Service::meJson(qint64 userId)
{
    return QJsonObject{{QStringLiteral("user"), userJson(userId)},
                       {QStringLiteral("tenants"), tenantsJson(userId)},
                       {QStringLiteral("app_versions"), appVersionsJson()}};
}

// Describes a room as one viewer sees it: role, notification level, favourite, read position and
// unread count belong to viewerId. An unknown room gives an empty object.
QJsonObject Service::roomJson(qint64 roomId, qint64 viewerId)
{
    // The viewer condition sits in the join, not in WHERE, so a room without a matching member row
    // is still found; its member fields are then null and sort_order is 0. The viewer's "?" comes
    // first in the text, hence the order of the binds.
    QSqlQuery q =
        db.exec(QStringLiteral(
                    "SELECT r.id, r.type, r.name, r.description, r.is_self_dm, r.last_message_at, "
                    "rm.role, rm.notify_level, rm.favorited_at, rm.last_read_message_id, "
                    "rm.sort_order, r.created_at FROM rooms r LEFT JOIN room_members rm ON "
                    "rm.room_id = r.id AND rm.user_id = ? WHERE r.id = ?"),
                {viewerId, roomId});
    if (!q.next())
        return {};
    const QString type = q.value(1).toString();
    const bool selfDm = q.value(4).toBool();
    QJsonObject o{{QStringLiteral("id"), roomId},
                  {QStringLiteral("type"), type},
                  {QStringLiteral("name"), text(q.value(2))},
                  {QStringLiteral("description"), text(q.value(3))},
                  {QStringLiteral("icon_path"), QJsonValue::Null},
                  {QStringLiteral("is_self_dm"), selfDm},
                  {QStringLiteral("last_message_at"), text(q.value(5))},
                  {QStringLiteral("role"), text(q.value(6))},
                  {QStringLiteral("notify_level"), text(q.value(7))},
                  {QStringLiteral("favorited_at"), text(q.value(8))},
                  {QStringLiteral("last_read_message_id"), integer(q.value(9))},
                  {QStringLiteral("sort_order"), q.value(10).toLongLong()},
                  {QStringLiteral("created_at"), q.value(11).toString()},
                  {QStringLiteral("unread_count"), roomUnread(roomId, viewerId)}};

    // Fetches the newest message by id with just what the excerpt needs. The poll subquery yields
    // at most one row because polls.message_id is unique, and NULL means there is no poll.
    QSqlQuery last =
        db.exec(QStringLiteral(
                    "SELECT m.id, m.body, (SELECT COUNT(*) FROM attachments a WHERE a.message_id "
                    "= m.id), (SELECT question FROM polls p WHERE p.message_id = m.id) FROM "
                    "messages m WHERE m.room_id = ? ORDER BY m.id DESC LIMIT 1"),
                {roomId});
    // Null stays only when the room has no messages. A message without text, poll or files gives
    // an empty string instead.
    QJsonValue excerpt = QJsonValue::Null;
    if (last.next()) {
        // Line breaks and runs of spaces become single spaces, so the excerpt fits one line and a
        // body of blanks counts as empty.
        QString body = last.value(1).toString().simplified();
        // A poll wins over files: a message without text but with a poll and two attachments shows
        // the question.
        if (body.isEmpty() && !last.value(3).isNull())
            body = QStringLiteral("📊 ") + last.value(3).toString();
        else if (body.isEmpty() && last.value(2).toInt() > 0)
            body = QStringLiteral("(添付ファイル)");
        // The limit also covers the poll prefix. A text of 80 units stays whole, while one of 81
        // becomes its first 80 plus the ellipsis.
        if (body.size() > 80)
            body = body.left(80) + QStringLiteral("…");
        excerpt = body;
    }
    o.insert(QStringLiteral("last_message_excerpt"), excerpt);

    QJsonArray partners;
    QJsonValue partner = QJsonValue::Null;
    if (type == QLatin1String("direct") || type == QLatin1String("group_dm")) {
        for (qint64 id : roomMemberIds(roomId)) {
            // The viewer is left out of the partners, except in a self DM, where skipping them
            // would leave no one to show.
            if (id == viewerId && !selfDm)
                continue;
            const QJsonObject brief = userBrief(id);
            partners.append(brief);
            // Keeps the first remaining member in the order roomMemberIds gives.
            if (partner.isNull())
                partner = brief;
        }
    }
    // Both keys are present for every room type, but at most one is filled. A group_dm of users 1,
    // 2 and 3 seen by 1 has a null partner and partners 2 and 3; a direct room has one partner and
    // an empty list; other types have neither.
    o.insert(QStringLiteral("partner"),
             type == QLatin1String("direct") ? partner : QJsonValue::Null);
    o.insert(QStringLiteral("partners"),
             type == QLatin1String("group_dm") ? partners : QJsonArray());
    return o;
}

// The CASE ranks roles explicitly, because sorting the text would put admin before owner. Other
// roles share the last rank, where the earlier joiner comes first and the id settles ties.
QJsonArray Service::roomMembersJson(qint64 roomId)
{
    QJsonArray out;
    QSqlQuery q = db.exec(
        QStringLiteral(
            "SELECT u.id, u.name, u.avatar_url, u.email, rm.role FROM room_members rm "
            "JOIN users u ON u.id = rm.user_id WHERE rm.room_id = ? ORDER BY "
            "CASE rm.role WHEN 'owner' THEN 0 WHEN 'admin' THEN 1 ELSE 2 END, rm.joined_at, u.id"),
        {roomId});
    while (q.next())
        out.append(QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                               {QStringLiteral("name"), q.value(1).toString()},
                               {QStringLiteral("avatar_url"), text(q.value(2))},
                               {QStringLiteral("email"), text(q.value(3))},
                               {QStringLiteral("role"), q.value(4).toString()}});
    return out;
}

// Leaves the data column out of the query, so describing an attachment does not load its content.
QJsonObject Service::attachmentJson(qint64 attachmentId)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, message_id, original_name, mime_type, size_bytes, "
                               "created_at FROM attachments WHERE id = ?"),
                {attachmentId});
    if (!q.next())
        return {};
    return QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                       {QStringLiteral("message_id"), q.value(1).toLongLong()},
                       {QStringLiteral("original_name"), q.value(2).toString()},
                       {QStringLiteral("mime_type"), q.value(3).toString()},
                       {QStringLiteral("size_bytes"), q.value(4).toLongLong()},
                       {QStringLiteral("created_at"), q.value(5).toString()}};
}

// Turns one row per user and emoji into one entry per emoji. Emojis appear in the order of their
// earliest remaining reaction, and the users of each in the order they reacted.
QJsonArray Service::reactionsJson(qint64 messageId)
{
    QJsonArray out;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT emoji, user_id FROM reactions WHERE message_id = ? "
                               "ORDER BY seq"),
                {messageId});
    // QHash has no stable order, so the sequence is kept in a separate list. Rows 👍 by 5, 🎉 by 7
    // and 👍 by 8 give 👍 with count 2 and users 5, 8, then 🎉 with count 1 and user 7.
    QList<QString> order;
    QHash<QString, QJsonArray> users;
    while (q.next()) {
        const QString emoji = q.value(0).toString();
        // Has to be tested before the append below, which creates the entry.
        if (!users.contains(emoji))
            order.append(emoji);
        users[emoji].append(q.value(1).toLongLong());
    }
    for (const QString &emoji : order)
        out.append(QJsonObject{{QStringLiteral("emoji"), emoji},
                               {QStringLiteral("count"), users[emoji].size()},
                               {QStringLiteral("user_ids"), users[emoji]}});
    return out;
}

// The result has one entry per option, those without votes included, so its positions match the
// options array. With three options and votes for 2 and 0, the counts are 1, 0, 1.
QJsonArray Service::pollTallyJson(qint64 pollId, int optionCount)
{
    QList<QJsonArray> voters(optionCount);
    QSqlQuery q = db.exec(QStringLiteral("SELECT option_index, user_id FROM poll_votes WHERE "
                                         "poll_id = ? ORDER BY seq"),
                          {pollId});
    while (q.next()) {
        const int index = q.value(0).toInt();
        // A vote whose index lies outside the current options is left out; using it would read
        // past the end of the list.
        if (index >= 0 && index < optionCount)
            voters[index].append(q.value(1).toLongLong());
    }
    QJsonArray tally;
    for (const QJsonArray &ids : voters)
        tally.append(
            QJsonObject{{QStringLiteral("count"), ids.size()}, {QStringLiteral("user_ids"), ids}});
    return tally;
}

QJsonObject Service::pollJson(qint64 pollId)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT id, message_id, question, options, multiple, "
                                         "closes_at FROM polls WHERE id = ?"),
                          {pollId});
    if (!q.next())
        return {};
    // Options are stored as JSON text. Text that does not parse gives an empty array, and since
    // its size sets the tally's length, an empty tally too.
    const QJsonArray options = QJsonDocument::fromJson(q.value(3).toByteArray()).array();
    const QString closesAt = q.value(5).toString();
    // Worked out on each read, so no stored flag has to change when the time comes. The closing
    // moment itself already counts as closed, and a poll without a closing time stays open.
    const bool closed = !closesAt.isEmpty() && QDateTime::fromString(closesAt, Qt::ISODateWithMs) <=
                                                   QDateTime::currentDateTimeUtc();
    return QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                       {QStringLiteral("message_id"), q.value(1).toLongLong()},
                       {QStringLiteral("question"), q.value(2).toString()},
                       {QStringLiteral("options"), options},
                       {QStringLiteral("multiple"), q.value(4).toBool()},
                       {QStringLiteral("closes_at"), text(q.value(5))},
                       {QStringLiteral("is_closed"), closed},
                       {QStringLiteral("tally"), pollTallyJson(pollId, int(options.size()))}};
}

// Gathers a message and what hangs on it: author, quote, files, mentions, reactions, poll and
// previews. The parts come from separate queries, because joining several lists at once would
// multiply the rows. An unknown id gives an empty object.
QJsonObject Service::messageJson(qint64 messageId)
{
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT m.id, m.room_id, m.user_id, m.type, m.body, m.quoted_message_id, "
                       "m.edited_at, m.pinned_at, m.pinned_by, m.created_at, m.updated_at, "
                       "u.name, u.avatar_url, u.is_bot, (SELECT p.id FROM polls p WHERE "
                       "p.message_id = m.id) FROM messages m JOIN users u ON u.id = m.user_id "
                       "WHERE m.id = ?"),
        {messageId});
    if (!q.next())
        return {};
    // Same shape as userBrief, but filled from the joined columns, which saves a query per
    // message. A change to one form should be made in the other as well.
    QJsonObject author{{QStringLiteral("id"), q.value(2).toLongLong()},
                       {QStringLiteral("name"), q.value(11).toString()},
                       {QStringLiteral("avatar_url"), text(q.value(12))}};
    if (q.value(13).toBool())
        author.insert(QStringLiteral("is_bot"), true);
    const QVariant pollId = q.value(14);
    QJsonObject o{{QStringLiteral("id"), q.value(0).toLongLong()},
                  {QStringLiteral("chat_room_id"), q.value(1).toLongLong()},
                  {QStringLiteral("user_id"), q.value(2).toLongLong()},
                  {QStringLiteral("type"), q.value(3).toString()},
                  {QStringLiteral("body"), text(q.value(4))},
                  {QStringLiteral("user"), author},
                  {QStringLiteral("edited_at"), text(q.value(6))},
                  {QStringLiteral("pinned_at"), text(q.value(7))},
                  {QStringLiteral("pinned_by"), integer(q.value(8))},
                  {QStringLiteral("created_at"), q.value(9).toString()},
                  {QStringLiteral("updated_at"), q.value(10).toString()}};

    QJsonValue quoted = QJsonValue::Null;
    // The quote is built here in a short form instead of through messageJson, so a chain of quotes
    // stops after one level.
    if (!q.value(5).isNull()) {
        QSqlQuery qq =
            db.exec(QStringLiteral("SELECT id, room_id, user_id, body FROM messages WHERE id = ?"),
                    {q.value(5)});
        // quoted_message_id has no foreign key and may outlive the message it points to. The quote
        // is then null, which looks the same as a message that quotes nothing.
        if (qq.next())
            quoted = QJsonObject{{QStringLiteral("id"), qq.value(0).toLongLong()},
                                 {QStringLiteral("chat_room_id"), qq.value(1).toLongLong()},
                                 {QStringLiteral("user_id"), qq.value(2).toLongLong()},
                                 {QStringLiteral("body"), text(qq.value(3))},
                                 {QStringLiteral("user"), userBrief(qq.value(2).toLongLong())}};
    }
    o.insert(QStringLiteral("quoted_message"), quoted);

    QJsonArray attachments;
    QSqlQuery a = db.exec(
        QStringLiteral("SELECT id FROM attachments WHERE message_id = ? ORDER BY id"), {messageId});
    while (a.next())
        attachments.append(attachmentJson(a.value(0).toLongLong()));
    o.insert(QStringLiteral("attachments"), attachments);

    // The same ids are sent in two forms, as objects and as plain numbers, so both arrays have to
    // be filled in the same loop.
    QJsonArray mentions, mentionedIds;
    QSqlQuery mq = db.exec(
        QStringLiteral("SELECT user_id FROM mentions WHERE message_id = ? ORDER BY user_id"),
        {messageId});
    while (mq.next()) {
        mentions.append(
            QJsonObject{{QStringLiteral("mentioned_user_id"), mq.value(0).toLongLong()}});
        mentionedIds.append(mq.value(0).toLongLong());
    }
    o.insert(QStringLiteral("mentions"), mentions);
    o.insert(QStringLiteral("mentioned_user_ids"), mentionedIds);
    o.insert(QStringLiteral("reaction_summary"), reactionsJson(messageId));

    // Both branches are wrapped in QJsonValue because the conditional operator needs one common
    // type. The key is present even without a poll.
    o.insert(QStringLiteral("poll"), pollId.isNull() ? QJsonValue(QJsonValue::Null)
                                                     : QJsonValue(pollJson(pollId.toLongLong())));

    // Previews come from the rows stored for this message, not from link_preview_catalog, so later
    // changes to the catalog do not show here.
    QJsonArray previews;
    QSqlQuery lp = db.exec(QStringLiteral("SELECT url, title, description, image, site_name FROM "
                                          "link_previews WHERE message_id = ? ORDER BY position"),
                           {messageId});
    while (lp.next())
        previews.append(QJsonObject{{QStringLiteral("url"), lp.value(0).toString()},
                                    {QStringLiteral("title"), text(lp.value(1))},
                                    {QStringLiteral("description"), text(lp.value(2))},
                                    {QStringLiteral("image"), text(lp.value(3))},
                                    {QStringLiteral("site_name"), text(lp.value(4))}});
    o.insert(QStringLiteral("link_previews"), previews);
    return o;
}

// Keeps the order and number of the given ids; an unknown one leaves an empty object in its place.
// Each id costs several queries, so the lists passed in should stay short.
QJsonArray Service::messagesJson(const QList<qint64> &ids)
{
    QJsonArray out;
    for (qint64 id : ids)
        out.append(messageJson(id));
    return out;
}

// An unassigned task has a null assignee. An assignee or creator whose user row is gone becomes an
// empty object instead, as neither column has a foreign key that would prevent it.
QJsonObject Service::taskJson(qint64 taskId)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT id, room_id, message_id, title, body, assignee_id, "
                               "creator_id, due_at, status, completed_at, created_at "
                               "FROM tasks WHERE id = ?"),
                {taskId});
    if (!q.next())
        return {};
    return QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                       {QStringLiteral("chat_room_id"), q.value(1).toLongLong()},
                       {QStringLiteral("message_id"), integer(q.value(2))},
                       {QStringLiteral("title"), q.value(3).toString()},
                       {QStringLiteral("body"), text(q.value(4))},
                       {QStringLiteral("assignee"),
                        q.value(5).isNull() ? QJsonValue(QJsonValue::Null)
                                            : QJsonValue(userBrief(q.value(5).toLongLong()))},
                       {QStringLiteral("creator"), userBrief(q.value(6).toLongLong())},
                       {QStringLiteral("due_at"), text(q.value(7))},
                       {QStringLiteral("status"), q.value(8).toString()},
                       {QStringLiteral("completed_at"), text(q.value(9))},
                       {QStringLiteral("created_at"), q.value(10).toString()}};
}

QString Service::webhookUrl(const QString &token) const
{
    return origin.toString(QUrl::StripTrailingSlash) + QStringLiteral("/hooks/") + token;
}

// Pass the plain token right after creating a webhook to get its working URL. With an empty token
// the last part is masked: a hint of "x7k2" gives "****x7k2", which tells entries apart in a list
// but cannot be called.
QJsonObject Service::webhookJson(qint64 webhookId, const QString &token)
{
    // The left join keeps a webhook visible after its creator's row is gone; created_by, which
    // carries the name and not the id, is then an empty string.
    QSqlQuery q = db.exec(QStringLiteral("SELECT w.id, w.room_id, w.name, w.token_hint, u.name, "
                                         "w.created_at, w.last_used_at FROM webhooks w LEFT JOIN "
                                         "users u ON u.id = w.created_by WHERE w.id = ?"),
                          {webhookId});
    if (!q.next())
        return {};
    return QJsonObject{
        {QStringLiteral("id"), q.value(0).toLongLong()},
        {QStringLiteral("chat_room_id"), q.value(1).toLongLong()},
        {QStringLiteral("name"), q.value(2).toString()},
        // Only the hash is kept: the whole URL exists only in the creation answer.
        {QStringLiteral("url"),
         webhookUrl(token.isEmpty() ? QStringLiteral("****") + q.value(3).toString() : token)},
        {QStringLiteral("created_by"), q.value(4).toString()},
        {QStringLiteral("created_at"), q.value(5).toString()},
        {QStringLiteral("last_used_at"), text(q.value(6))}};
}

} // namespace tamiro::devserver
