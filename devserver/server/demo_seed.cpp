// The demo tenants: users with Japanese names, groups, DMs, a group DM and a memo room, a few
// hundred messages with markdown, mentions, quotes, reactions, pins, a poll, attachments,
// link previews and system lines, tasks, a webhook and unread counts that make sense.

#include "demo_seed.h"

#include "service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <random>

namespace tamiro::devserver {

namespace {

// --- small generated files ---------------------------------------------------------------------

quint32 crc32(const QByteArray &data)
{
    // Bitwise CRC-32 as PNG chunks need it: the register starts with all bits set and is inverted
    // at the end. It is slow compared with a table, but the inputs here are small.
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise widen to
        // 0xffffff89 and disturb the upper 24 bits.
        crc ^= quint8(ch);
        // One round per bit. 0u - (crc & 1u) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores integers with the most significant byte first, whatever the host's order: 160 becomes
// 00 00 00 a0.
QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

// The length counts the data alone, while the checksum covers type and data together. An empty
// chunk such as IEND therefore has length 0 but still carries a checksum of its type.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    return be32(quint32(data.size())) + type + data + be32(crc32(type + data));
}

// A 160x100 gradient with a band, as a real PNG so that viewers can open it.
QByteArray demoPng()
{
    const int w = 160, h = 100;
    // Each row is one filter byte plus 160 × 3 colour bytes, 481 in all, so the buffer ends at
    // 48100 bytes. A viewer derives the same size from the header, so width, height and this loop
    // must change together.
    QByteArray raw;
    for (int y = 0; y < h; ++y) {
        raw.append(char(0)); // filter: none
        for (int x = 0; x < w; ++x) {
            // Rows 41 to 59 are white. Elsewhere red runs from 40 to 199 and green from 90 to 189,
            // so the sums stay within a byte; a larger picture could wrap around.
            const bool band = y > 40 && y < 60;
            raw.append(char(band ? 255 : 40 + x));
            raw.append(char(band ? 255 : 90 + y));
            raw.append(char(band ? 255 : 200));
        }
    }
    // Thirteen bytes in fixed order: width, height, 8 bits per sample, colour type 2 (RGB), then
    // zeros for compression, filter method and no interlacing.
    QByteArray ihdr = be32(w) + be32(h);
    ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    const QByteArray zlib = qCompress(raw, 9).mid(4); // qCompress prefixes the length
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", zlib) +
           pngChunk("IEND", {});
}

// Builds the file front to back and notes byte positions on the way, since the cross-reference
// table at the end must give the exact offset of every object.
QByteArray demoPdf()
{
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (Tamiro demo: Q4 plan) Tj ET";
    // An object's number is its index plus one, and references such as "4 0 R" rely on that.
    // Inserting or reordering entries means renumbering the references, and the catalogue must
    // stay first because the trailer names object 1 as root.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
            "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's number. The header
        // line has 9 bytes, so the first offset is 9 and is written as 0000000009.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count is one more than the number of objects because entry 0 is the head of the free
    // list. Each entry must be exactly 20 bytes; the space before the newline makes up that
    // length.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// --- seeding helpers ---------------------------------------------------------------------------

struct Seeder {
    Service &s;
    // Fixed once so that every relative time below is measured from the same instant, however long
    // the seeding takes.
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The fixed seed makes pick() repeat its choices from run to run of the same build. Adding or
    // removing a draw shifts all the later ones.
    std::mt19937 rng{20261215};

    qint64 user(const QString &name, const QString &email)
    {
        return s.db.insert(
            QStringLiteral("INSERT INTO users (name, email, created_at) VALUES (?, ?, ?)"),
            {name, email, isoNow()});
    }

    // The order of `members` matters: the first gets position 0, the next 1, and so on. Roles are
    // given explicitly, unlike in room().
    qint64 tenant(const QString &code, const QString &name,
                  const QList<QPair<qint64, QString>> &members)
    {
        const qint64 id = s.db.insert(
            QStringLiteral("INSERT INTO tenants (code, name) VALUES (?, ?)"), {code, name});
        int position = 0;
        for (const auto &m : members)
            s.db.exec(
                QStringLiteral("INSERT INTO tenant_members (tenant_id, user_id, role, position) "
                               "VALUES (?, ?, ?, ?)"),
                {id, m.first, m.second, position++});
        return id;
    }

    // The first member becomes both creator and owner, the others plain members. Callers order the
    // list accordingly or correct the roles afterwards.
    RoomRef room(qint64 tenantId, const QString &type, const QString &name,
                 const QString &description, const QList<qint64> &members, bool selfDm = false)
    {
        // Thirty days are 43200 minutes, so a post can be up to that old without preceding its
        // room. The oldest one seeded is 43000 minutes old.
        const QString created = isoUtc(now.addDays(-30));
        // Empty names and descriptions are stored as NULL, not as empty text. Direct rooms, which
        // have no name of their own, rely on this.
        const qint64 id = s.db.insert(
            QStringLiteral("INSERT INTO rooms (tenant_id, type, name, description, is_self_dm, "
                           "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {tenantId, type,
             name.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(name),
             description.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                   : QVariant(description),
             selfDm ? 1 : 0, members.value(0), created});
        bool first = true;
        for (qint64 m : members) {
            s.db.exec(QStringLiteral("INSERT INTO room_members (room_id, user_id, role, joined_at) "
                                     "VALUES (?, ?, ?, ?)"),
                      {id, m, first ? QStringLiteral("owner") : QStringLiteral("member"), created});
            first = false;
        }
        // Built from the arguments without reading the row back. A later role() or direct UPDATE
        // does not change it.
        return RoomRef{id, tenantId, type, name, description, selfDm, {}};
    }

    void role(const RoomRef &room, qint64 userId, const QString &role)
    {
        s.db.exec(
            QStringLiteral("UPDATE room_members SET role = ? WHERE room_id = ? AND user_id = ?"),
            {role, room.id, userId});
    }

    // A message `minutesAgo` minutes before now.
    qint64 post(const RoomRef &room, qint64 userId, const QString &body, double minutesAgo,
                std::optional<qint64> quoted = std::nullopt,
                const QList<Service::NewAttachment> &files = {},
                const QString &type = QStringLiteral("normal"))
    {
        // The message goes through the service's own storing code and is moved into the past
        // afterwards. An empty body is passed as "no body", which the poll message uses.
        const qint64 id = s.storeMessage(
            room, userId, type, body.isEmpty() ? std::nullopt : std::optional<QString>(body),
            quoted, files);
        // Fractions of a minute survive: 27.5 becomes 1650000 ms. Ids still follow the order of
        // the calls, so within a room posts must be made from oldest to newest, or the read
        // markers, which go by id, would disagree with the times.
        const QString at = isoUtc(now.addMSecs(qint64(-minutesAgo * 60000)));
        s.db.exec(QStringLiteral("UPDATE messages SET created_at = ?, updated_at = ? WHERE id = ?"),
                  {at, at, id});
        s.db.exec(QStringLiteral("UPDATE attachments SET created_at = ? WHERE message_id = ?"),
                  {at, id});
        return id;
    }

    // A row that would break a uniqueness rule is skipped instead of failing the seeding. The
    // sequence number is one above the highest in the whole table, so it follows the order of the
    // calls across messages.
    void react(qint64 messageId, qint64 userId, const QString &emoji)
    {
        s.db.exec(
            QStringLiteral(
                "INSERT OR IGNORE INTO reactions (message_id, user_id, emoji, created_at, seq) "
                "VALUES (?, ?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM reactions))"),
            {messageId, userId, emoji, isoNow()});
    }

    void pin(qint64 messageId, qint64 byUser, double minutesAgo)
    {
        s.db.exec(QStringLiteral("UPDATE messages SET pinned_at = ?, pinned_by = ? WHERE id = ?"),
                  {isoUtc(now.addMSecs(qint64(-minutesAgo * 60000))), byUser, messageId});
    }

    // Marks everything read for every member, then leaves `unread` of the newest messages from
    // others unread for `userId`.
    void readAllBut(const RoomRef &room, qint64 userId, int unread)
    {
        // Counts back from the newest over normal messages by other people, so own posts and
        // system lines do not use up the number. With ids 10, 12, 15 and 18 from others and
        // `unread` 2, it skips 18 and 15 and marks 12 as read.
        QSqlQuery q =
            s.db.exec(QStringLiteral("SELECT id FROM messages WHERE room_id = ? AND user_id != ? "
                                     "AND type = 'normal' ORDER BY id DESC LIMIT 1 OFFSET ?"),
                      {room.id, userId, unread});
        // When there are no more than `unread` such messages, no row is left and the marker is 0,
        // below every message id. Only this user's row changes; the other members keep what
        // finishRoom() set.
        const QVariant marker = q.next() ? q.value(0) : QVariant(0);
        s.db.exec(QStringLiteral("UPDATE room_members SET last_read_message_id = ? WHERE room_id = "
                                 "? AND user_id = ?"),
                  {marker, room.id, userId});
    }

    // The list must not be empty: the distribution includes both ends, so size 0 would ask for the
    // invalid range 0 to -1. The result refers into the list and is valid only as long as the list
    // is.
    template <typename T> const T &pick(const QList<T> &list)
    {
        return list[std::uniform_int_distribution<int>(0, int(list.size()) - 1)(rng)];
    }

    // `count` ordinary chat lines spread from `fromMinutes` to `toMinutes` ago.
    void chatter(const RoomRef &room, const QList<qint64> &people, const QStringList &lines,
                 int count, double fromMinutes, double toMinutes)
    {
        for (int i = 0; i < count; ++i) {
            // The first line lands on `fromMinutes` and the last on `toMinutes`: three lines from
            // 50 to 5 are posted at 50, 27.5 and 5 minutes ago. The max() avoids a division by
            // zero for a single line, which lands on `fromMinutes`.
            const double at = fromMinutes - (fromMinutes - toMinutes) * i / std::max(1, count - 1);
            post(room, pick(people), pick(lines), at);
        }
    }

    // Call it after the room's last post and before readAllBut(). Posts made later would be
    // missing from last_message_at, and since it sets the read marker of every member, it would
    // wipe out an unread count set earlier.
    void finishRoom(const RoomRef &room)
    {
        s.db.exec(QStringLiteral(
                      "UPDATE rooms SET last_message_at = (SELECT MAX(created_at) FROM messages "
                      "WHERE room_id = rooms.id) WHERE id = ?"),
                  {room.id});
        s.db.exec(
            QStringLiteral("UPDATE room_members SET last_read_message_id = (SELECT MAX(id) FROM "
                           "messages WHERE room_id = ?) WHERE room_id = ?"),
            {room.id, room.id});
    }
};

// Bodies for the work rooms, with lists, code, a quotation, struck-out text and a table among
// them, so random chatter also exercises the message rendering. The texts are posted unchanged.
const QStringList kWorkLines = {
    QStringLiteral("おはようございます！今日もよろしくお願いします。"),
    QStringLiteral("了解です。確認しておきます。"),
    QStringLiteral("ありがとうございます、助かります 🙏"),
    QStringLiteral("午後の打ち合わせは **14:00** からに変更になりました。"),
    QStringLiteral("資料を共有フォルダに置きました。ご確認ください。"),
    QStringLiteral("レビューお願いします。差分は小さめです。"),
    QStringLiteral("今週のリリース予定:\n- ログイン画面の修正\n- 通知設定の追加\n- 検索の高速化"),
    QStringLiteral("`npm run build` が通らない件、原因わかりました。キャッシュでした。"),
    QStringLiteral("明日は在宅勤務です。"),
    QStringLiteral("その件、私のほうで対応します。"),
    QStringLiteral("少し遅れます、すみません 🙇"),
    QStringLiteral("~~金曜~~ 木曜に前倒しでお願いします。"),
    QStringLiteral("進捗: 8 割くらい終わりました。"),
    QStringLiteral("お疲れさまでした！"),
    QStringLiteral(
        "念のため手順を書いておきます。\n1. ブランチを切る\n2. テストを書く\n3. PR を出す"),
    QStringLiteral(
        "```\nSELECT id, name FROM rooms WHERE type = 'group';\n```\nこのクエリで確認できます。"),
    QStringLiteral("> 仕様の確認が必要です\n\n確認しました、問題ありません。"),
    QStringLiteral("| 項目 | 状態 |\n|---|---|\n| API | 完了 |\n| 画面 | 作業中 |"),
};

// Lighter lines for the casual rooms. chatter() takes either list, which must keep at least one
// entry because of pick().
const QStringList kChatLines = {
    QStringLiteral("今日のランチどこ行きます？ 🍜"),
    QStringLiteral("駅前の新しいカフェ、おいしかったです ☕"),
    QStringLiteral("週末は雨みたいですね。"),
    QStringLiteral("猫の写真を貼りたい気分です 🐈"),
    QStringLiteral("お土産を休憩スペースに置いておきました！"),
    QStringLiteral("明日の朝会、誰か司会お願いできますか？"),
    QStringLiteral("わかります〜"),
    QStringLiteral("それは *とても* 良いアイデアですね。"),
    QStringLiteral("おすすめの本があれば教えてください 📚"),
};

} // namespace

// Works from the bottom up, as later rows need the ids of earlier ones: users, tenants, then each
// room with its messages, and the read state last. It inserts without looking for existing demo
// rows, so it expects a database that has not been seeded.
void seedDemo(Service &s)
{
    // Everything below belongs to one transaction that is committed on the last line, so an
    // exception on the way never reaches the commit.
    Store::Transaction tx(s.db);
    Seeder d{s};

    const qint64 hina = d.user(QStringLiteral("佐藤 陽菜"), QStringLiteral("hina.sato@example.jp"));
    const qint64 hiroto =
        d.user(QStringLiteral("鈴木 大翔"), QStringLiteral("hiroto.suzuki@example.jp"));
    const qint64 yui =
        d.user(QStringLiteral("高橋 結衣"), QStringLiteral("yui.takahashi@example.jp"));
    const qint64 ren = d.user(QStringLiteral("田中 蓮"), QStringLiteral("ren.tanaka@example.jp"));
    const qint64 sakura =
        d.user(QStringLiteral("伊藤 さくら"), QStringLiteral("sakura.ito@example.jp"));
    const qint64 minato =
        d.user(QStringLiteral("渡辺 湊"), QStringLiteral("minato.watanabe@example.jp"));
    const qint64 misaki =
        d.user(QStringLiteral("山本 美咲"), QStringLiteral("misaki.yamamoto@example.jp"));
    const qint64 kenta =
        d.user(QStringLiteral("中村 健太"), QStringLiteral("kenta.nakamura@example.jp"));
    const qint64 aoi =
        d.user(QStringLiteral("小林 葵"), QStringLiteral("aoi.kobayashi@example.jp"));
    const qint64 sho = d.user(QStringLiteral("加藤 翔"), QStringLiteral("sho.kato@example.jp"));
    // The returned id is dropped because nothing else refers to this user. On the sign-in page the
    // entry gets the "no tenant" label, and channelAuth() refuses it "presence-online".
    d.user(QStringLiteral("吉田 拓海"), QStringLiteral("takumi.yoshida@example.jp")); // no tenant

    const qint64 acme = d.tenant(QStringLiteral("acme"), QStringLiteral("株式会社アクメ"),
                                 {{hina, QStringLiteral("owner")},
                                  {hiroto, QStringLiteral("admin")},
                                  {yui, QStringLiteral("member")},
                                  {ren, QStringLiteral("member")},
                                  {sakura, QStringLiteral("member")},
                                  {minato, QStringLiteral("member")},
                                  {misaki, QStringLiteral("member")},
                                  {kenta, QStringLiteral("member")},
                                  {aoi, QStringLiteral("member")}});
    // Three of these users are also in the first tenant, one of them with a different role, so
    // switching tenants can be tried with a single sign-in. The fourth belongs here only.
    const qint64 sakuraCo = d.tenant(QStringLiteral("sakura"), QStringLiteral("さくら商事"),
                                     {{hiroto, QStringLiteral("owner")},
                                      {hina, QStringLiteral("member")},
                                      {yui, QStringLiteral("member")},
                                      {sho, QStringLiteral("admin")}});

    // The addresses must stay the same as the ones in the messages posted further down, or the
    // catalogue has no entry for those links. The ten values fill two rows of five; the missing
    // images are NULL.
    s.db.exec(QStringLiteral(
                  "INSERT INTO link_preview_catalog (url, title, description, image, site_name) "
                  "VALUES (?, ?, ?, ?, ?), (?, ?, ?, ?, ?)"),
              {QStringLiteral("https://example.com/tamiro/release-notes"),
               QStringLiteral("タミロ 1.0 リリースノート"),
               QStringLiteral("デスクトップ版の新機能と修正の一覧です。"),
               QVariant(QMetaType::fromType<QString>()), QStringLiteral("example.com"),
               QStringLiteral("https://www.example.org/blog/qt6-coroutines"),
               QStringLiteral("Qt 6 とコルーチンで書く非同期処理"),
               QStringLiteral("QCoro を使って Qt のネットワーク処理を読みやすく書く方法。"),
               QVariant(QMetaType::fromType<QString>()), QStringLiteral("Example Tech Blog")});

    // The members of the first tenant only. `hina` stands first, so room() makes her the owner of
    // every room created from this list.
    const QList<qint64> everyone = {hina, hiroto, yui, ren, sakura, minato, misaki, kenta, aoi};

    // 全社連絡: announcements, favourite of Hina.
    RoomRef all = d.room(acme, QStringLiteral("group"), QStringLiteral("全社連絡"),
                         QStringLiteral("全社へのお知らせ用チャンネルです。"), everyone);
    d.role(all, hiroto, QStringLiteral("admin"));
    d.post(all, hina, QStringLiteral("佐藤 陽菜 がグループを作成しました"), 43000, std::nullopt, {},
           QStringLiteral("system"));
    d.chatter(all, {hina, hiroto, misaki}, kWorkLines, 40, 42000, 300);
    // A mention is written as "@u" and the numeric user id, so the text can be built only after
    // the users exist: id 2 gives "@u2".
    const qint64 notice = d.post(all, hina,
                                 QStringLiteral("@channel 年末年始の休業期間は 12/29〜1/3 です。"
                                                "緊急連絡は @u%1 までお願いします。")
                                     .arg(hiroto),
                                 240);
    // Pinned at 230 minutes ago, ten minutes after the message was posted at 240.
    d.pin(notice, hina, 230);
    d.react(notice, yui, QStringLiteral("👍"));
    d.react(notice, ren, QStringLiteral("👍"));
    d.react(notice, aoi, QStringLiteral("🙏"));
    d.post(all, misaki,
           QStringLiteral("リリースノートを公開しました: https://example.com/tamiro/release-notes"),
           120);
    d.chatter(all, {hiroto, misaki, kenta}, kWorkLines, 6, 100, 20);
    d.finishRoom(all);

    // 開発チーム: the busiest room with everything the timeline can show.
    RoomRef dev =
        d.room(acme, QStringLiteral("group"), QStringLiteral("開発チーム"),
               QStringLiteral("アプリ開発の相談・進捗共有"), {hina, hiroto, yui, ren, sakura});
    d.role(dev, yui, QStringLiteral("admin"));
    d.post(dev, hina, QStringLiteral("佐藤 陽菜 がグループを作成しました"), 40000, std::nullopt, {},
           QStringLiteral("system"));
    d.chatter(dev, {hina, hiroto, yui, ren, sakura}, kWorkLines, 100, 39000, 600);
    // The id is kept because the reply below quotes it.
    const qint64 question = d.post(
        dev, ren,
        QStringLiteral("@u%1 ログイン画面のエラーメッセージ、文言はこれで大丈夫ですか？").arg(hina),
        500);
    d.post(dev, hina, QStringLiteral("大丈夫です！ そのまま進めてください。"), 490, question);
    d.react(question, hina, QStringLiteral("👀"));
    const qint64 design =
        d.post(dev, yui, QStringLiteral("設計メモです。**重要** な点だけまとめました。"), 400,
               std::nullopt,
               {{QStringLiteral("設計メモ.txt"), QStringLiteral("text/plain"),
                 QStringLiteral(
                     "# 設計メモ\n\n- REST は /api/mobile/ 配下\n- リアルタイムは Pusher 互換\n")
                     .toUtf8()}});
    d.pin(design, yui, 390);
    d.post(dev, sakura, QStringLiteral("画面のモックです 🎨"), 380, std::nullopt,
           {{QStringLiteral("mock.png"), QStringLiteral("image/png"), demoPng()}});
    d.post(dev, hiroto, QStringLiteral("四半期計画の資料を添付します。"), 360, std::nullopt,
           {{QStringLiteral("Q4計画.pdf"), QStringLiteral("application/pdf"), demoPdf()}});
    d.post(dev, ren, QStringLiteral("参考記事: https://www.example.org/blog/qt6-coroutines"), 300);
    // Posted without text; the poll row created next refers to it and supplies the question.
    const qint64 pollMessage = d.post(dev, hina, QString(), 200);
    const qint64 poll = s.db.insert(
        QStringLiteral("INSERT INTO polls (message_id, question, options, multiple) "
                       "VALUES (?, ?, ?, 0)"),
        {pollMessage, QStringLiteral("次回のリリース日はいつが良いですか？"),
         QJsonDocument(QJsonArray{QStringLiteral("12/18 (金)"), QStringLiteral("12/22 (火)"),
                                  QStringLiteral("年明け")})
             .toJson(QJsonDocument::Compact)});
    // Each vote refers to a position in the options array above, counted from 0. The result is one
    // vote for the first option, two for the second and none for the third; changing the order of
    // the options would move the votes.
    int seq = 0;
    for (const auto &[voter, option] : QList<QPair<qint64, int>>{{hiroto, 0}, {yui, 1}, {ren, 1}})
        s.db.exec(
            QStringLiteral(
                "INSERT INTO poll_votes (poll_id, user_id, option_index, seq) VALUES (?, ?, ?, ?)"),
            {poll, voter, option, ++seq});
    // The webhook of 開発チーム with two bot posts among the chatter.
    const qint64 bot =
        s.db.insert(QStringLiteral("INSERT INTO users (name, is_bot, created_at) VALUES (?, 1, ?)"),
                    {QStringLiteral("Jenkins"), isoNow()});
    // Only the hash and the last four characters are stored. The token itself is gone when this
    // function returns, so the seeded webhook cannot be called with a known token.
    const QString hookToken = Service::randomToken(24);
    s.db.insert(
        QStringLiteral(
            "INSERT INTO webhooks (room_id, name, token_hash, token_hint, bot_user_id, created_by, "
            "created_at, last_used_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {dev.id, QStringLiteral("Jenkins"), Service::sha256Hex(hookToken.toLatin1()),
         hookToken.right(4), bot, yui, isoUtc(d.now.addDays(-10)), isoUtc(d.now.addSecs(-3600))});
    // The next batches fit into the gaps around the two bot posts, so times keep falling as ids
    // rise. `hina` does not speak in them, which leaves these lines countable as unread for her.
    d.chatter(dev, {hiroto, yui, ren, sakura}, kWorkLines, 7, 180, 130);
    d.post(dev, bot, QStringLiteral("✅ ビルド #128 成功 (main)"), 120);
    d.chatter(dev, {hiroto, yui, ren, sakura}, kWorkLines, 4, 110, 70);
    d.post(dev, bot, QStringLiteral("❌ ビルド #129 失敗: テスト 2 件"), 60);
    d.chatter(dev, {hiroto, yui, ren, sakura}, kWorkLines, 3, 50, 5);
    const qint64 mention = d.post(
        dev, yui, QStringLiteral("@u%1 リリース前の最終確認をお願いできますか？").arg(hina), 3);
    d.react(mention, ren, QStringLiteral("✅"));
    d.finishRoom(dev);

    // Tasks of 開発チーム: open (one overdue, one assigned) and done.
    auto task = [&](const QString &title, qint64 creator, std::optional<qint64> assignee,
                    double dueInHours, const QString &status) {
        // The due time is relative, and negative hours lie in the past: -20 becomes 72000 seconds
        // ago, which makes an open task overdue. A missing assignee is stored as NULL, and only
        // "done" tasks get a completion time, one day ago.
        s.db.insert(
            QStringLiteral(
                "INSERT INTO tasks (room_id, title, assignee_id, creator_id, due_at, status, "
                "completed_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {dev.id, title,
             assignee ? QVariant(*assignee) : QVariant(QMetaType::fromType<qint64>()), creator,
             isoUtc(d.now.addSecs(qint64(dueInHours * 3600))), status,
             status == QLatin1String("done") ? QVariant(isoUtc(d.now.addDays(-1)))
                                             : QVariant(QMetaType::fromType<QString>()),
             isoUtc(d.now.addDays(-3))});
    };
    task(QStringLiteral("ログイン画面の文言修正"), hina, ren, -20, QStringLiteral("open"));
    task(QStringLiteral("通知設定画面のレビュー"), yui, hina, 30, QStringLiteral("open"));
    task(QStringLiteral("リリースノート作成"), hiroto, std::nullopt, 72, QStringLiteral("open"));
    task(QStringLiteral("検索 API の性能測定"), ren, sakura, -48, QStringLiteral("done"));
    task(QStringLiteral("アイコン差し替え"), sakura, sakura, -72, QStringLiteral("done"));

    // 雑談: muted by Hina, lots of chatter.
    RoomRef chat =
        d.room(acme, QStringLiteral("group"), QStringLiteral("雑談"), QString(), everyone);
    d.post(chat, sakura, QStringLiteral("伊藤 さくら がグループを作成しました"), 41000,
           std::nullopt, {}, QStringLiteral("system"));
    d.chatter(chat, {sakura, minato, misaki, kenta, aoi, ren}, kChatLines, 80, 40000, 10);
    d.finishRoom(chat);
    // room() made `hina` the owner as first in the list. These two updates hand that role to
    // `sakura` and turn `hina` into a plain member; doing only the first would leave two owners.
    s.db.exec(
        QStringLiteral("UPDATE room_members SET role = 'owner' WHERE room_id = ? AND user_id = ?"),
        {chat.id, sakura});
    s.db.exec(
        QStringLiteral("UPDATE room_members SET role = 'member' WHERE room_id = ? AND user_id = ?"),
        {chat.id, hina});

    // 営業企画: a small group where Hina is a plain member.
    RoomRef sales = d.room(acme, QStringLiteral("group"), QStringLiteral("営業企画"), QString(),
                           {minato, hina, misaki, kenta});
    d.chatter(sales, {minato, misaki, kenta, hina}, kWorkLines, 20, 20000, 400);
    d.finishRoom(sales);

    // DMs, a group DM, the memo room; one DM between two others (Hina is not in it).
    RoomRef dmHiroto = d.room(acme, QStringLiteral("direct"), QString(), QString(), {hina, hiroto});
    d.chatter(dmHiroto, {hina, hiroto}, kWorkLines, 15, 5000, 30);
    // These two closing lines come from the other side and are the ones left unread for `hina` at
    // the end. Another post after them would change which messages count.
    d.post(dmHiroto, hiroto, QStringLiteral("明日の件、少しだけ時間もらえますか？"), 12);
    d.post(dmHiroto, hiroto, QStringLiteral("15 分くらいで大丈夫です。"), 11);
    d.finishRoom(dmHiroto);
    RoomRef dmYui = d.room(acme, QStringLiteral("direct"), QString(), QString(), {hina, yui});
    d.chatter(dmYui, {hina, yui}, kWorkLines, 12, 8000, 200);
    d.finishRoom(dmYui);
    RoomRef trio =
        d.room(acme, QStringLiteral("group_dm"), QString(), QString(), {hina, ren, sakura});
    d.chatter(trio, {hina, ren, sakura}, kChatLines, 10, 3000, 90);
    d.finishRoom(trio);
    // A direct room with a single member, marked as a self DM by the last argument. It needs no
    // unread count, since there are no messages from others in it.
    RoomRef memo = d.room(acme, QStringLiteral("direct"), QString(), QString(), {hina}, true);
    d.post(memo, hina, QStringLiteral("TODO:\n- [ ] 経費精算\n- [x] 週報"), 900);
    d.post(memo, hina, QStringLiteral("パスワードはここに書かないこと！"), 800);
    d.finishRoom(memo);
    RoomRef dmRenSakura =
        d.room(acme, QStringLiteral("direct"), QString(), QString(), {ren, sakura});
    d.chatter(dmRenSakura, {ren, sakura}, kChatLines, 8, 2000, 100);
    d.finishRoom(dmRenSakura);

    // さくら商事
    RoomRef sales2 = d.room(sakuraCo, QStringLiteral("group"), QStringLiteral("さくら営業部"),
                            QStringLiteral("営業部の連絡用"), {hiroto, hina, yui, sho});
    d.role(sales2, sho, QStringLiteral("admin"));
    d.post(sales2, hiroto, QStringLiteral("鈴木 大翔 がグループを作成しました"), 30000,
           std::nullopt, {}, QStringLiteral("system"));
    // `hina` is a member but does not write here, so the last four lines are exactly the ones that
    // will be unread for her.
    d.chatter(sales2, {hiroto, yui, sho}, kWorkLines, 40, 29000, 15);
    d.finishRoom(sales2);
    RoomRef dmSho = d.room(sakuraCo, QStringLiteral("direct"), QString(), QString(), {sho, hina});
    d.chatter(dmSho, {sho, hina}, kWorkLines, 6, 4000, 50);
    d.post(dmSho, sho, QStringLiteral("見積もりの件、ご確認お願いします。"), 8);
    d.finishRoom(dmSho);
    RoomRef dmShoHiroto =
        d.room(sakuraCo, QStringLiteral("direct"), QString(), QString(), {hiroto, sho});
    d.chatter(dmShoHiroto, {hiroto, sho}, kWorkLines, 6, 3000, 40);
    d.finishRoom(dmShoHiroto);

    // Favourite, mute and unread state that make sense for the demo users.
    s.db.exec(QStringLiteral(
                  "UPDATE room_members SET favorited_at = ? WHERE room_id = ? AND user_id = ?"),
              {isoUtc(d.now.addDays(-5)), dev.id, hina});
    // Changes only this member's notification level. Messages still count as unread, as the twelve
    // set for this room below show.
    s.db.exec(
        QStringLiteral(
            "UPDATE room_members SET notify_level = 'none' WHERE room_id = ? AND user_id = ?"),
        {chat.id, hina});
    s.db.exec(
        QStringLiteral(
            "UPDATE room_members SET notify_level = 'mention' WHERE room_id = ? AND user_id = ?"),
        {all.id, ren});
    // Must follow the finishRoom() calls of all these rooms. Here the three unread messages are
    // the last of the six closing lines, posted 52, 36 and 20 minutes ago.
    d.readAllBut(all, hina, 3);
    // The five are the failed-build post, the three lines of the last batch and the final mention.
    // Bot posts count because they are normal messages from another user.
    d.readAllBut(dev, hina, 5);
    d.readAllBut(chat, hina, 12);
    d.readAllBut(dmHiroto, hina, 2);
    d.readAllBut(sales2, hina, 4);
    d.readAllBut(dmSho, hina, 1);
    d.readAllBut(dev, ren, 2);
    d.readAllBut(all, yui, 6);
    d.readAllBut(sales2, yui, 2);

    tx.commit();
}

} // namespace tamiro::devserver
