// The token store when the user's secure store fails: run with a session bus address that
// leads nowhere, so the real keychain calls fail.

#include "platform/keychain_secure_store.h"
#include "services/log.h"
#include "services/token_storage.h"
#include "task_wait.h"
#include "test_main.h"

#include <QCoroTask>

using namespace tamiro;

// Checks that a failing keyring never reaches the caller as an error: reads, writes and clears
// carry on in a static memory map. Each test builds a new storage, makes its first call fail, and
// checks the value returned, the fallback flag or the log. The map outlives the storages, so init
// empties it before each test.
class TestTokenStorageFallback : public QObject {
    Q_OBJECT
    std::unique_ptr<TokenStorage> storage()
    {
        return std::make_unique<TokenStorage>(
            std::make_unique<KeychainSecureStore>(QStringLiteral("jp.tamiro.test.fallback")));
    }

private slots:
    void init() { TokenStorage::memory().clear(); }

    void failedReadSwitchesToMemory()
    {
        LogCapture log;
        auto tokens = storage();
        // The failed read gives the same result as a missing token, and the exception stays inside
        // the storage.
        QCOMPARE(testing::await(tokens->readToken()), std::nullopt);
        QVERIFY(tokens->useMemoryFallback());
        const QStringList lines = log.linesWithTag(QStringLiteral("TokenStorage"));
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines.first().startsWith(
                     QStringLiteral("[TokenStorage] Keychain read failed, fallback to memory: ")),
                 qPrintable(lines.first()));
        // Three frames of where the store failed.
        for (int i = 1; i < 4; ++i)
            QVERIFY2(lines.at(i).startsWith(QStringLiteral("[TokenStorage] #%1 ").arg(i - 1)),
                     qPrintable(lines.at(i)));

        // From now on everything stays in memory, and quietly.
        log.clear();
        // The log was just cleared, so the four lines of the first failure don't count in the
        // final check that it is empty.
        testing::await(tokens->writeToken(QStringLiteral("tok")));
        QCOMPARE(testing::await(tokens->readToken()), QStringLiteral("tok"));
        // The value sits in the shared map under the same key the keyring would use.
        QCOMPARE(TokenStorage::memory().value(TokenStorage::tokenKey), QStringLiteral("tok"));
        testing::await(tokens->clear());
        QCOMPARE(testing::await(tokens->readToken()), std::nullopt);
        QVERIFY(log.linesWithTag(QStringLiteral("TokenStorage")).isEmpty());
    }

    void failedWriteKeepsValueInMemory()
    {
        LogCapture log;
        // A new storage tries the keyring again even though an earlier test's storage fell back,
        // or no failure would be logged here.
        auto tokens = storage();
        testing::await(tokens->writeTenant(QStringLiteral("acme")));
        QVERIFY(tokens->useMemoryFallback());
        const QStringList lines = log.linesWithTag(QStringLiteral("TokenStorage"));
        // Unlike a failed read, a failed write logs its message without frames.
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith(
            QStringLiteral("[TokenStorage] Keychain write failed, fallback to memory: ")));
        // The value that the keyring refused must not be lost: the same call that fails also puts
        // it in memory.
        QCOMPARE(testing::await(tokens->readTenant()), QStringLiteral("acme"));
    }

    void failedClearEmptiesMemory()
    {
        // Seeded directly, before this storage has fallen back, so clear must empty the map even
        // when its own keyring call is what fails.
        TokenStorage::memory().insert(TokenStorage::tokenKey, QStringLiteral("old"));
        LogCapture log;
        auto tokens = storage();
        testing::await(tokens->clear());
        QVERIFY(tokens->useMemoryFallback());
        const QStringList lines = log.linesWithTag(QStringLiteral("TokenStorage"));
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith(
            QStringLiteral("[TokenStorage] Keychain clear failed, fallback to memory: ")));
        QVERIFY(TokenStorage::memory().isEmpty());
    }

    void memoryIsSharedByInstances()
    {
        auto first = storage();
        testing::await(first->writeToken(QStringLiteral("shared")));
        // This instance has written nothing itself. Its own keyring read fails first, then the map
        // filled through the other instance answers.
        auto second = storage();
        QCOMPARE(testing::await(second->readToken()), QStringLiteral("shared"));
    }
};

TAMIRO_TEST_MAIN_CORE(TestTokenStorageFallback)
#include "test_token_storage_fallback.moc"
