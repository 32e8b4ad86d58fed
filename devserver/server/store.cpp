#include "store.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlRecord>

#include <stdexcept>

namespace tamiro::devserver {

namespace {

// Qt keeps connections in a process-wide table keyed by name, and adding a name twice replaces the
// earlier connection. The counter keeps several stores in one process apart.
QAtomicInt g_connectionCounter;

// Each entry migrates the schema from version (index) to (index + 1).
const char *const kMigrations[] = {
    // 1: the initial schema
    R"SQL(
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  email TEXT UNIQUE,
  avatar_url TEXT,
  is_bot INTEGER NOT NULL DEFAULT 0,
  dnd_until TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE tenants (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  logo_url TEXT
);
CREATE TABLE tenant_members (
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role TEXT NOT NULL DEFAULT 'member',
  position INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (tenant_id, user_id)
);
CREATE TABLE rooms (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tenant_id INTEGER NOT NULL REFERENCES tenants(id) ON DELETE CASCADE,
  type TEXT NOT NULL DEFAULT 'group',
  name TEXT,
  description TEXT,
  is_self_dm INTEGER NOT NULL DEFAULT 0,
  created_by INTEGER,
  created_at TEXT NOT NULL,
  last_message_at TEXT
);
CREATE TABLE room_members (
  room_id INTEGER NOT NULL REFERENCES rooms(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role TEXT NOT NULL DEFAULT 'member',
  notify_level TEXT,
  favorited_at TEXT,
  last_read_message_id INTEGER,
  sort_order INTEGER NOT NULL DEFAULT 0,
  joined_at TEXT NOT NULL,
  PRIMARY KEY (room_id, user_id)
);
CREATE INDEX room_members_user ON room_members(user_id);
CREATE TABLE messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  room_id INTEGER NOT NULL REFERENCES rooms(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id),
  type TEXT NOT NULL DEFAULT 'normal',
  body TEXT,
  quoted_message_id INTEGER,
  edited_at TEXT,
  pinned_at TEXT,
  pinned_by INTEGER,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX messages_room ON messages(room_id, id);
CREATE TABLE mentions (
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL,
  PRIMARY KEY (message_id, user_id)
);
CREATE TABLE attachments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  original_name TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  size_bytes INTEGER NOT NULL,
  data BLOB NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX attachments_message ON attachments(message_id);
CREATE TABLE link_preview_catalog (
  url TEXT PRIMARY KEY,
  title TEXT,
  description TEXT,
  image TEXT,
  site_name TEXT
);
CREATE TABLE link_previews (
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  url TEXT NOT NULL,
  title TEXT,
  description TEXT,
  image TEXT,
  site_name TEXT,
  PRIMARY KEY (message_id, position)
);
CREATE TABLE reactions (
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL,
  emoji TEXT NOT NULL,
  created_at TEXT NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY (message_id, user_id, emoji)
);
CREATE TABLE polls (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  message_id INTEGER NOT NULL UNIQUE REFERENCES messages(id) ON DELETE CASCADE,
  question TEXT NOT NULL,
  options TEXT NOT NULL,
  multiple INTEGER NOT NULL DEFAULT 0,
  closes_at TEXT
);
CREATE TABLE poll_votes (
  poll_id INTEGER NOT NULL REFERENCES polls(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL,
  option_index INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY (poll_id, user_id, option_index)
);
CREATE TABLE tasks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  room_id INTEGER NOT NULL REFERENCES rooms(id) ON DELETE CASCADE,
  message_id INTEGER,
  title TEXT NOT NULL,
  body TEXT,
  assignee_id INTEGER,
  creator_id INTEGER NOT NULL,
  due_at TEXT,
  status TEXT NOT NULL DEFAULT 'open',
  completed_at TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE webhooks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  room_id INTEGER NOT NULL REFERENCES rooms(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  token TEXT NOT NULL UNIQUE,
  bot_user_id INTEGER NOT NULL,
  created_by INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  last_used_at TEXT
);
CREATE TABLE api_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  token_hash TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_id TEXT,
  platform TEXT,
  app_version TEXT,
  created_at TEXT NOT NULL,
  revoked_at TEXT
);
CREATE TABLE auth_codes (
  code_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL,
  client_id TEXT NOT NULL,
  redirect_uri TEXT NOT NULL,
  code_challenge TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE notification_settings (
  user_id INTEGER NOT NULL,
  tenant_id INTEGER NOT NULL,
  key TEXT NOT NULL,
  value INTEGER NOT NULL,
  PRIMARY KEY (user_id, tenant_id, key)
);
CREATE TABLE presence_reports (
  user_id INTEGER NOT NULL,
  device_id TEXT NOT NULL,
  away INTEGER NOT NULL,
  reported_at TEXT NOT NULL,
  PRIMARY KEY (user_id, device_id)
);
CREATE TABLE push_tokens (
  token TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL,
  platform TEXT NOT NULL,
  device_id TEXT NOT NULL,
  app_version TEXT NOT NULL,
  registered_at TEXT NOT NULL
);
)SQL",
    // 2: webhook tokens are kept as hashes (the plain tokens are hashed after this step), with
    //    their last characters to tell them apart in lists
    R"SQL(
ALTER TABLE webhooks RENAME COLUMN token TO token_hash;
ALTER TABLE webhooks ADD COLUMN token_hint TEXT NOT NULL DEFAULT '';
)SQL",
};

// The version reached by the step that needs C++ work besides its SQL. It is compared with version
// + 1, so it belongs to kMigrations[1].
constexpr int kHashedWebhookTokens = 2;

} // namespace

// Only reserves a name; no database is touched until open. The counter returns its old value, so
// the first store gets the suffix 0.
Store::Store()
    : m_connection(
          QStringLiteral("tamiro-devserver-%1").arg(g_connectionCounter.fetchAndAddOrdered(1)))
{
}

Store::~Store()
{
    if (m_db.isValid())
        m_db.close();
    // The member handle has to be released before removeDatabase, since Qt warns about a
    // connection still in use and breaks the queries left on it. Queries handed out by exec should
    // be gone by then too.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool Store::open(const QString &path)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        m_error = m_db.lastError().text();
        return false;
    }
    try {
        // SQLite leaves foreign keys unenforced by default, and the setting belongs to the
        // connection, so it is repeated on each open. It is ignored inside a transaction, hence
        // its place before migrate. Without it the ON DELETE CASCADE clauses have no effect.
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // Freed space is zeroed, so a replaced secret does not linger in the file.
        exec(QStringLiteral("PRAGMA secure_delete = ON"));
        // An in-memory database has no file to keep a write-ahead log beside, so WAL is requested
        // only for other paths.
        if (path != QLatin1String(":memory:"))
            exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        migrate();
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void Store::migrate()
{
    // A new file reports version 0 and goes through both steps; a file at version 1 runs only
    // kMigrations[1], and one at version 2 skips the loop.
    const int current = scalar(QStringLiteral("PRAGMA user_version")).toInt();
    const int target = int(std::size(kMigrations));
    if (current > target)
        throw std::runtime_error("the database was written by a newer tamiro-devserver");
    for (int version = current; version < target; ++version) {
        // One transaction per step covers the schema change, the data change and the version
        // number. If anything throws, all three roll back and the next open retries from the same
        // version.
        Transaction tx(*this);
        // The SQLite driver accepts one statement per query, so the script is cut at semicolons. A
        // migration must therefore not contain a semicolon inside a string literal, a comment or a
        // trigger body. The line break after the last semicolon leaves a blank piece, which the
        // loop skips.
        const QStringList statements =
            QString::fromUtf8(kMigrations[version]).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &statement : statements)
            if (!statement.trimmed().isEmpty())
                exec(statement);
        // Has to follow the SQL, since token_hash and token_hint do not exist before it.
        if (version + 1 == kHashedWebhookTokens)
            hashWebhookTokens();
        exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
        // Comes before the checkpoint, which SQLite refuses while this connection has a write
        // transaction open.
        tx.commit();
        // The pages that held the plain tokens are rewritten in the file itself now, not at
        // some later checkpoint.
        if (version + 1 == kHashedWebhookTokens)
            exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
}

// After the rename, token_hash still holds the plain tokens; this replaces them. It must run once
// per database, because a second pass would hash the hashes.
void Store::hashWebhookTokens()
{
    // The rows are copied out first so that the updates do not modify the table while the SELECT
    // is still stepping through it.
    QList<std::pair<qint64, QString>> tokens;
    QSqlQuery q = exec(QStringLiteral("SELECT id, token_hash FROM webhooks"));
    while (q.next())
        tokens.append({q.value(0).toLongLong(), q.value(1).toString()});
    // The hex digest is converted to QString because a QByteArray would be bound as a BLOB and
    // would not equal a text value in a lookup. A token ending in "x7k2" keeps "x7k2" as its hint.
    for (const auto &[id, token] : std::as_const(tokens))
        exec(QStringLiteral("UPDATE webhooks SET token_hash = ?, token_hint = ? WHERE id = ?"),
             {QString::fromLatin1(
                  QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex()),
              token.right(4), id});
}

// The returned query stands before the first row, so callers need next() before reading a value.
QSqlQuery Store::exec(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(m_db);
    // Forward-only mode avoids caching rows, and in return the results can only be walked once,
    // from start to end.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw std::runtime_error(
            ("SQL prepare failed: " + q.lastError().text() + " in " + sql).toStdString());
    // Values fill the "?" marks from left to right, and a wrong number of them makes the execution
    // fail.
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error(
            ("SQL failed: " + q.lastError().text() + " in " + sql).toStdString());
    return q;
}

// No row gives an invalid QVariant and a NULL column gives a null one; toLongLong() turns both
// into 0.
QVariant Store::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    if (q.next())
        return q.value(0);
    return {};
}

// Meant for inserts that really add a row. After an ignored insert, SQLite still reports the id of
// an earlier one.
qint64 Store::insert(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.lastInsertId().toLongLong();
}

// Tests for a row, not for its value: a COUNT(*) query would give true even when the count is 0.
bool Store::exists(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next();
}

// Looks at users alone; rows in other tables do not count.
bool Store::isEmpty()
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toLongLong() == 0;
}

// SQLite does not nest plain transactions, so starting a second one on the same store throws. The
// destructor does not run after that throw, which leaves the outer transaction untouched.
Store::Transaction::Transaction(Store &store)
    : m_store(store)
{
    if (!m_store.m_db.transaction())
        throw std::runtime_error("could not begin a transaction");
}

Store::Transaction::~Transaction()
{
    if (!m_done)
        m_store.m_db.rollback();
}

void Store::Transaction::commit()
{
    if (!m_store.m_db.commit())
        throw std::runtime_error("could not commit a transaction");
    // Set only after success, so a failed commit is still rolled back by the destructor.
    m_done = true;
}

} // namespace tamiro::devserver
