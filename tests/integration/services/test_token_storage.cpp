// The token store over the user's real secure store (Secret Service). CI runs it under
// dbus-run-session with an unlocked gnome-keyring; without a session bus it is skipped.

#include "platform/keychain_secure_store.h"
#include "services/log.h"
#include "services/token_storage.h"
#include "task_wait.h"
#include "test_main.h"

#include <QCoroTask>

using namespace tamiro;

// Runs the token store against a real keyring, under a service name that the whole fixture shares.
// initTestCase proves the keyring can be written and empties the service, each test then goes
// through TokenStorage, and cleanupTestCase empties the service again. Qt Test runs the slots in
// declaration order, and the first test relies on it: it expects no token to be stored yet.
class TestTokenStorage : public QObject {
    Q_OBJECT
    // Each run has its own entries, so parallel runs never see each other's.
    const QString m_service = QStringLiteral("jp.tamiro.test.%1.%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QDateTime::currentMSecsSinceEpoch());

    std::unique_ptr<TokenStorage> storage()
    {
        return std::make_unique<TokenStorage>(std::make_unique<KeychainSecureStore>(m_service));
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test function too. An empty variable counts as unset.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP(
                "no session bus: run under dbus-run-session with gnome-keyring (scripts/test.sh)");
        // A store that cannot be reached at all is not a keyring we can test.
        KeychainSecureStore probe(m_service);
        try {
            testing::await(probe.write(QStringLiteral("probe"), QStringLiteral("1")));
            // Leaves the service empty for the first test, which begins by reading no token.
            testing::await(probe.removeAll());
        } catch (const SecureStoreError &error) {
            QSKIP(qPrintable(QStringLiteral("no usable secret service: ") + error.message()));
        }
    }
    // The memory map is static and outlives each storage, so a value left by one test could answer
    // a read in the next.
    void init() { TokenStorage::memory().clear(); }
    void cleanupTestCase()
    {
        KeychainSecureStore store(m_service);
        // An exception must not escape a test slot, and a failed cleanup says nothing about the
        // tests.
        try {
            testing::await(store.removeAll());
        } catch (...) {
        }
    }

    void valuesSurviveANewInstance()
    {
        LogCapture log;
        {
            auto tokens = storage();
            QCOMPARE(testing::await(tokens->readToken()), std::nullopt);
            testing::await(tokens->writeToken(QStringLiteral("tok-1")));
            testing::await(tokens->writeTenant(QStringLiteral("acme")));
            QCOMPARE(testing::await(tokens->readToken()), QStringLiteral("tok-1"));
            // The reads above would also succeed from memory, so this shows that the keyring
            // served them.
            QVERIFY(!tokens->useMemoryFallback());
        }
        // The first instance is gone by now, so nothing it held can supply these values.
        auto again = storage();
        QCOMPARE(testing::await(again->readToken()), QStringLiteral("tok-1"));
        QCOMPARE(testing::await(again->readTenant()), QStringLiteral("acme"));
        QVERIFY(TokenStorage::memory().isEmpty());
        QVERIFY(log.linesWithTag(QStringLiteral("TokenStorage")).isEmpty());
    }

    void clearRemovesEveryEntryOfTheApplication()
    {
        auto tokens = storage();
        testing::await(tokens->writeToken(QStringLiteral("tok-2")));
        testing::await(tokens->writeTenant(QStringLiteral("sakura")));
        // Writes a key that TokenStorage has no method for, under the same service. Clearing only
        // the token and tenant would leave it behind.
        KeychainSecureStore other(m_service);
        testing::await(other.write(QStringLiteral("tamiro_other"), QStringLiteral("x")));

        testing::await(tokens->clear());
        QCOMPARE(testing::await(tokens->readToken()), std::nullopt);
        // Reads through a new store, without TokenStorage in between, so the result shows what the
        // keyring holds.
        KeychainSecureStore fresh(m_service);
        QCOMPARE(testing::await(fresh.read(TokenStorage::tokenKey)), std::nullopt);
        QCOMPARE(testing::await(fresh.read(TokenStorage::tenantKey)), std::nullopt);
        QCOMPARE(testing::await(fresh.read(QStringLiteral("tamiro_other"))), std::nullopt);
    }

    void writeIsSeenByTheNextRead()
    {
        auto tokens = storage();
        testing::await(tokens->writeToken(QStringLiteral("a")));
        QCOMPARE(testing::await(tokens->readToken()), QStringLiteral("a"));
        // The second write must replace "a", not add an entry beside it.
        testing::await(tokens->writeToken(QStringLiteral("b")));
        QCOMPARE(testing::await(tokens->readToken()), QStringLiteral("b"));
        testing::await(tokens->clear());
        QCOMPARE(testing::await(tokens->readToken()), std::nullopt);
    }
};

TAMIRO_TEST_MAIN_CORE(TestTokenStorage)
#include "test_token_storage.moc"
