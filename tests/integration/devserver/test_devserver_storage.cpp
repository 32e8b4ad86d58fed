// Storage across restarts, the schema version, start-up errors and the test mode switches.

#include "dev_server.h"
#include "devserver_test_client.h"
#include "test_main.h"
#include "test_mode.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace devserver_test;
using tamiro::devserver::DevServer;
using tamiro::devserver::DevServerOptions;

// Each slot builds its own DevServer on the stack and talks to it over HTTP through TestHttp.
// Slots that need a file make it in a fresh QTemporaryDir, so no slot depends on what another one
// left behind and they can run alone or in any order.
class TestDevserverStorage : public QObject {
    Q_OBJECT

private slots:
    // Works in three scopes over one file: a first server writes, a second one reads, and then a
    // plain SQLite connection looks inside. Each scope destroys its server before the next begins,
    // so whatever is seen later must have come from the file and not from memory.
    void dataSurvivesARestart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("devserver.sqlite"));
        DevServerOptions options;
        options.databasePath = file;
        options.seedDemo = true;
        // Declared outside the scopes because the second server is checked against the id and the
        // token that the first one produced.
        qint64 messageId = 0;
        QString token;
        {
            DevServer server;
            // QVERIFY2 returns from the slot on failure, so no request below is sent to a server
            // that did not start.
            QVERIFY2(server.start(options), qPrintable(server.errorString()));
            TestHttp http(server.origin());
            token = server.issueToken(QStringLiteral("ren.tanaka@example.jp"));
            const HttpResult r =
                http.post(QStringLiteral("/api/mobile/acme/rooms/2/messages"),
                          {{QStringLiteral("body"), QStringLiteral("再起動しても残る")}}, token);
            QCOMPARE(r.status, 201);
            // The reply nests the new message as {"message": {"id": ...}}. toInteger() reads the
            // id as a 64-bit integer, matching the qint64 it is compared with later.
            messageId = r.json.value(QStringLiteral("message"))
                            .toObject()
                            .value(QStringLiteral("id"))
                            .toInteger();
        }
        {
            // Seeding again must not duplicate an existing database.
            DevServer server;
            QVERIFY2(server.start(options), qPrintable(server.errorString()));
            TestHttp http(server.origin());
            QCOMPARE(http.get(QStringLiteral("/api/mobile/auth/me"), token).status,
                     200); // tokens persist
            // With limit=1 the page must hold the message posted last. If the second start had
            // added demo messages again, a different id would come back.
            const HttpResult page =
                http.get(QStringLiteral("/api/mobile/acme/rooms/2/messages?limit=1"), token);
            QCOMPARE(page.json.value(QStringLiteral("messages"))
                         .toArray()
                         .first()
                         .toObject()
                         .value(QStringLiteral("id"))
                         .toInteger(),
                     messageId);
            // The search term is percent-encoded UTF-8. Exactly one match shows that this demo
            // user was not inserted a second time, which is how repeated seeding would appear
            // here.
            const HttpResult users = http.get(
                QStringLiteral("/api/mobile/acme/tenant-users/search?q=%E4%BD%90%E8%97%A4"), token);
            QCOMPARE(users.json.value(QStringLiteral("users")).toArray().size(), 1);
        }
        {
            // A named connection stays apart from Qt's default one. The surrounding scope matters:
            // db and q must both be destroyed before removeDatabase() is called with this name, or
            // Qt warns that the connection is still in use.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // exec() leaves the query in front of its first row, so next() is needed before
            // value(0) can be read. SQLite gives a new file user_version 0, so a value of at least
            // 1 shows that the server stamped its schema version.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
            QVERIFY(q.value(0).toInt() >= 1);
            // Tokens are kept only as hashes.
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM api_tokens WHERE token_hash = '%1'")
                               .arg(token)) &&
                    q.next());
            // COUNT(*) yields one row even when nothing matches, so next() succeeds either way and
            // the number itself has to be checked.
            QCOMPARE(q.value(0).toInt(), 0);
            // Ends the SELECT that is still active, so that no open statement holds the connection
            // when it closes.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    }

    // A database written before webhook tokens were hashed: its hooks keep working, and the
    // plain token is gone from the file once the schema is brought up to date.
    void plainWebhookTokensAreHashedOnUpgrade()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("older.sqlite"));
        {
            // This server only creates the file with the current schema and the demo hooks. It has
            // to be gone before the tables are altered by hand below.
            DevServer server;
            DevServerOptions options;
            options.databasePath = file;
            options.seedDemo = true;
            QVERIFY2(server.start(options), qPrintable(server.errorString()));
        }
        const QString plain = QStringLiteral("plain-token-from-an-older-server");
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Back to the first schema: plain tokens in "token", no hint.
            QVERIFY(q.exec(QStringLiteral("ALTER TABLE webhooks DROP COLUMN token_hint")));
            // Together with the dropped column this gives the table its old shape, which the
            // upgrade has to recognise and convert.
            QVERIFY(
                q.exec(QStringLiteral("ALTER TABLE webhooks RENAME COLUMN token_hash TO token")));
            // There is no WHERE clause, so every webhook row in the file gets this token.
            QVERIFY(q.exec(QStringLiteral("UPDATE webhooks SET token = '%1'").arg(plain)));
            // The version must be set back along with the columns. Otherwise the file would claim
            // the current schema while holding the old one, and the next start would have no
            // reason to upgrade it.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 1")));
            // In WAL mode recent changes may still sit in the side file. This copies them into the
            // main database and cuts the log to zero bytes, so the plain token really is in the
            // main file before the upgrade has to remove it.
            QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));

        DevServer server;
        // These options are new and leave seedDemo alone, so the hook that answers below is one
        // that was already in the file.
        DevServerOptions options;
        options.databasePath = file;
        QVERIFY2(server.start(options), qPrintable(server.errorString()));
        TestHttp http(server.origin());
        // The old token is the last part of the URL and no API token is sent. A 200 means the
        // server still finds the hook by its plain token, although the column has been converted.
        QCOMPARE(http.post(QStringLiteral("/hooks/") + plain,
                           {{QStringLiteral("text"), QStringLiteral("移行後")}})
                     .status,
                 200);
        const QJsonArray hooks = http.get(QStringLiteral("/api/mobile/acme/rooms/2/webhooks"),
                                          server.issueToken(QStringLiteral("hina.sato@example.jp")))
                                     .json.value(QStringLiteral("webhooks"))
                                     .toArray();
        QCOMPARE(hooks.size(), 1);
        QCOMPARE(hooks.first().toObject().value(QStringLiteral("url")).toString(),
                 server.origin().toString() + QStringLiteral("/hooks/****") + plain.right(4));
        // Looks at every file in the directory, since the server is still running and SQLite may
        // keep side files next to the database. Searching raw bytes also finds old values left in
        // unused pages, which a SELECT would not show.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains(plain.toUtf8()), qPrintable(name));
        }
    }

    // The file holds no tables, only a version far above the server's own. start() must return
    // false and explain itself through errorString(); just the word "newer" is checked, so the
    // rest of the message may change.
    void aNewerDatabaseIsRefused()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("future.sqlite"));
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("future"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 999"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("future"));
        DevServer server;
        DevServerOptions options;
        options.databasePath = file;
        QVERIFY(!server.start(options));
        QVERIFY(server.errorString().contains(QStringLiteral("newer")));
    }

    // Both servers start from the same options, which name neither a port nor a file. They must
    // end up on different ports and with separate data.
    void twoServersRunSideBySide()
    {
        DevServer a, b;
        DevServerOptions options;
        options.seedDemo = true;
        QVERIFY(a.start(options));
        QVERIFY(b.start(options));
        QVERIFY(a.port() != b.port());
        QCOMPARE(a.origin().host(), QStringLiteral("127.0.0.1"));
        const QString token = a.issueToken(QStringLiteral("hina.sato@example.jp"));
        TestHttp httpA(a.origin()), httpB(b.origin());
        QCOMPARE(httpA.get(QStringLiteral("/api/mobile/auth/me"), token).status, 200);
        // The second server was seeded with the same demo data, yet it rejects the token because
        // that token was issued by the first one.
        QCOMPARE(httpB.get(QStringLiteral("/api/mobile/auth/me"), token).status, 401);
        // An address without an account gives an empty token, which callers can test for.
        QVERIFY(a.issueToken(QStringLiteral("nobody@example.jp")).isEmpty());
    }

    // One server goes through all the switches in turn. Rules stay in force until they are
    // cleared, so the order counts: the 503 rule for POST set here lasts until reset() near the
    // end.
    void testModeInjectsStatusesAndDelays()
    {
        DevServer server;
        DevServerOptions options;
        options.seedDemo = true;
        QVERIFY(server.start(options));
        TestHttp http(server.origin());
        const QString token = server.issueToken(QStringLiteral("hina.sato@example.jp"));

        // The token is valid, so a 401 can only come from this rule. The reply must still carry a
        // message, as the check below requires.
        server.testMode().failPath(QStringLiteral("/api/mobile/auth/me"), 401);
        HttpResult r = http.get(QStringLiteral("/api/mobile/auth/me"), token);
        QCOMPARE(r.status, 401);
        QVERIFY(!r.json.value(QStringLiteral("message")).toString().isEmpty());
        // A method-specific rule leaves other methods alone.
        server.testMode().clearPath(QStringLiteral("/api/mobile/auth/me"));
        server.testMode().failPath(QStringLiteral("/api/mobile/acme/rooms"), 503,
                                   QStringLiteral("POST"));
        QCOMPARE(http.get(QStringLiteral("/api/mobile/acme/rooms"), token).status, 200);
        QCOMPARE(http.post(QStringLiteral("/api/mobile/acme/rooms"),
                           {{QStringLiteral("name"), QStringLiteral("x")}}, token)
                     .status,
                 503);

        server.testMode().delayPath(QStringLiteral("/api/mobile/acme/dm"),
                                    std::chrono::milliseconds(300));
        QElapsedTimer timer;
        timer.start();
        r = http.get(QStringLiteral("/api/mobile/acme/dm"), token);
        QCOMPARE(r.status, 200);
        // Only a lower bound is checked, so a slow machine cannot fail this. The 10 ms below the
        // requested 300 leave room for timer rounding.
        QVERIFY(timer.elapsed() >= 290);
        // The normal body still arrives, which shows that a delay postpones the real answer and
        // does not replace it.
        QVERIFY(r.json.contains(QStringLiteral("rooms")));

        // Drops the earlier GET of the same path. Without this the list below would hold two
        // entries instead of one.
        server.testMode().clearRequests();
        http.get(QStringLiteral("/api/mobile/acme/rooms?x=1"), token);
        // Requests are looked up by path alone: "?x=1" is not part of the match and is found in
        // the recorded query.
        const auto recorded = server.testMode().requestsTo(QStringLiteral("/api/mobile/acme/rooms"),
                                                           QStringLiteral("GET"));
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded.first().query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
        QCOMPARE(recorded.first().header("Authorization"), "Bearer " + token.toUtf8());

        server.testMode().setAppVersions(
            QJsonObject{{QStringLiteral("windows"),
                         QJsonObject{{QStringLiteral("latest"), QStringLiteral("9.9.9+1")}}}});
        r = http.get(QStringLiteral("/api/mobile/auth/me"), token);
        QCOMPARE(r.json.value(QStringLiteral("app_versions"))
                     .toObject()
                     .value(QStringLiteral("windows"))
                     .toObject()
                     .value(QStringLiteral("latest"))
                     .toString(),
                 QStringLiteral("9.9.9+1"));
        // The installer is served without a token and only under the name given here; another name
        // gives 404.
        server.testMode().setInstaller("installer-bytes", QStringLiteral("setup.exe"));
        QCOMPARE(http.get(QStringLiteral("/downloads/setup.exe")).body,
                 QByteArray("installer-bytes"));
        QCOMPARE(http.get(QStringLiteral("/downloads/other.exe")).status, 404);

        // The same POST that got 503 above now creates the room and returns 201, so reset() has
        // lifted the rule.
        server.testMode().reset();
        QCOMPARE(http.post(QStringLiteral("/api/mobile/acme/rooms"),
                           {{QStringLiteral("name"), QStringLiteral("x")}}, token)
                     .status,
                 201);
    }

    void testControlRoutesOnlyWhenAsked()
    {
        DevServer plain;
        DevServerOptions options;
        options.seedDemo = true;
        QVERIFY(plain.start(options));
        TestHttp http(plain.origin());
        QCOMPARE(http.post(QStringLiteral("/__test/token"),
                           {{QStringLiteral("email"), QStringLiteral("hina.sato@example.jp")}})
                     .status,
                 404);

        DevServer controlled;
        // The second server reuses the options with just this flag changed, so the flag alone
        // accounts for the different answers.
        options.testControlRoutes = true;
        QVERIFY(controlled.start(options));
        TestHttp control(controlled.origin());
        const HttpResult t =
            control.post(QStringLiteral("/__test/token"),
                         {{QStringLiteral("email"), QStringLiteral("hina.sato@example.jp")}});
        QCOMPARE(t.status, 200);
        // Over HTTP this does what failPath() does in the process. The valid token fetched above
        // rules out a 401, so the 500 below comes from the rule.
        QCOMPARE(control
                     .post(QStringLiteral("/__test/path"),
                           {{QStringLiteral("path"), QStringLiteral("/api/mobile/auth/me")},
                            {QStringLiteral("status"), 500}})
                     .status,
                 200);
        QCOMPARE(control
                     .get(QStringLiteral("/api/mobile/auth/me"),
                          t.json.value(QStringLiteral("token")).toString())
                     .status,
                 500);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output must be included after it, as
// done below.
TAMIRO_TEST_MAIN_CORE(TestDevserverStorage)
#include "test_devserver_storage.moc"
