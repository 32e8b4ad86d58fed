// Drafts over the real QSettings store in a temporary file, with a short debounce so the
// timing cases run fast.

#include "test_main.h"

#include "task_wait.h"

#include "platform/preferences/preferences_store.h"
#include "services/drafts/draft_storage.h"

#include <QCoroTask>
#include <QTemporaryDir>

using namespace tamiro;
using namespace std::chrono_literals;

namespace {

// The real store, counting its writes.
class CountingStore : public SettingsPreferencesStore {
public:
    using SettingsPreferencesStore::SettingsPreferencesStore;
    // The count goes up before the base class call, so an attempt is counted even if the real
    // store throws.
    void setString(const QString &key, const QString &value) override
    {
        ++writes;
        SettingsPreferencesStore::setString(key, value);
    }
    // Removing a key counts as a write too, so a test that expects exactly one write also fails on
    // a stray removal.
    void remove(const QString &key) override
    {
        ++writes;
        SettingsPreferencesStore::remove(key);
    }
    int writes = 0;
};

// Each operation throws PreferencesError, so a test can see which failures reach the caller of
// DraftStorage and which do not.
class FailingStore : public PreferencesStore {
public:
    std::optional<QString> stringValue(const QString &) override
    {
        throw PreferencesError("unreadable");
    }
    void setString(const QString &, const QString &) override
    {
        throw PreferencesError("read-only");
    }
    void remove(const QString &) override { throw PreferencesError("read-only"); }
    void removeKeysStartingWith(const QString &) override { throw PreferencesError("read-only"); }
};

// Tests that must see the timer pass wait twice this long, 300 ms.
constexpr auto debounce = 150ms;

} // namespace

class TestDraftStorage : public QObject {
    Q_OBJECT
private:
    // One directory serves all test functions, which is why init() has to delete the file itself.
    QTemporaryDir m_dir;
    std::shared_ptr<CountingStore> m_store;
    std::unique_ptr<DraftStorage> m_drafts;
    // A second view of the same file, as another start of the application would see it.
    QString stored(const QString &key)
    {
        return SettingsPreferencesStore(path()).stringValue(key).value_or(QStringLiteral("<none>"));
    }
    QString path() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }

private slots:
    void init()
    {
        QFile::remove(path());
        m_store = std::make_shared<CountingStore>(path());
        m_drafts = std::make_unique<DraftStorage>(m_store, debounce);
    }
    // After survivesARestart the pointer is already null, and resetting it again does nothing.
    void cleanup() { m_drafts.reset(); }

    void loadWithoutDraftIsEmpty()
    {
        QCOMPARE(tamiro::testing::await(m_drafts->load(42)), QString());
    }

    void savedAfterQuiet()
    {
        // In a QSettings INI file a bare comma separates list items, so text with a comma, a line
        // break and Japanese shows that the value comes back whole.
        m_drafts->save(5, QStringLiteral("下書き, with comma\n二行目"));
        // No event loop has run since save(), so the timer cannot have fired; a save that wrote
        // straight through would fail here.
        QCOMPARE(stored("tamiro-draft-room-5"), QStringLiteral("<none>"));
        QTRY_COMPARE_WITH_TIMEOUT(stored("tamiro-draft-room-5"),
                                  QStringLiteral("下書き, with comma\n二行目"), 5000);
        QCOMPARE(tamiro::testing::await(m_drafts->load(5)),
                 QStringLiteral("下書き, with comma\n二行目"));
        QVERIFY(!m_drafts->hasPending());

        // Deleting all text removes the key.
        m_drafts->save(5, QString());
        QTRY_COMPARE_WITH_TIMEOUT(stored("tamiro-draft-room-5"), QStringLiteral("<none>"), 5000);
    }

    void burstWritesOnlyTheLastText()
    {
        // Keystrokes in one turn of the event loop are always within the debounce.
        for (const char *text : {"a", "ab", "abc", "abcd"})
            m_drafts->save(1, QString::fromLatin1(text));
        QTRY_COMPARE_WITH_TIMEOUT(stored("tamiro-draft-room-1"), QStringLiteral("abcd"), 5000);
        // Checked only after "abcd" has arrived: four saves end in one write, so the three earlier
        // texts never reached the store.
        QCOMPARE(m_store->writes, 1);
    }

    void flushWritesAtOnce()
    {
        m_drafts->save(2, QStringLiteral("急ぎ"));
        tamiro::testing::await(m_drafts->flush());
        QCOMPARE(stored("tamiro-draft-room-2"), QStringLiteral("急ぎ"));
        QCOMPARE(m_store->writes, 1);
        QVERIFY(!m_drafts->hasPending());
        // The timer has nothing left to write.
        QTest::qWait(int(debounce.count()) * 2);
        // A timer still holding the text would have raised the count to 2 by now.
        QCOMPARE(m_store->writes, 1);
        // Flushing with nothing pending writes nothing.
        tamiro::testing::await(m_drafts->flush());
        QCOMPARE(m_store->writes, 1);
    }

    void clearRightAfterChange()
    {
        // The flush puts "old" in the file and the next save leaves "sent text" pending, so
        // clear() has two things to remove. The first check catches a key left behind, the second
        // a late timer write.
        m_drafts->save(3, QStringLiteral("old"));
        tamiro::testing::await(m_drafts->flush());
        m_drafts->save(3, QStringLiteral("sent text"));
        tamiro::testing::await(m_drafts->clear(3));
        QCOMPARE(stored("tamiro-draft-room-3"), QStringLiteral("<none>"));
        QTest::qWait(int(debounce.count()) * 2);
        QCOMPARE(stored("tamiro-draft-room-3"), QStringLiteral("<none>"));
    }

    void clearDropsAnotherRoomsPendingText()
    {
        // The pending text belongs to room 4, yet clearing room 9 drops it: there is a single
        // pending slot and clear() empties it whatever its room.
        m_drafts->save(4, QStringLiteral("room 4"));
        tamiro::testing::await(m_drafts->clear(9));
        QVERIFY(!m_drafts->hasPending());
        QTest::qWait(int(debounce.count()) * 2);
        QCOMPARE(stored("tamiro-draft-room-4"), QStringLiteral("<none>"));
    }

    void oneSlotForAllRooms()
    {
        m_drafts->save(1, QStringLiteral("first room"));
        // This save takes the slot before room 1 was written, so the flush stores only room 2.
        m_drafts->save(2, QStringLiteral("second room"));
        tamiro::testing::await(m_drafts->flush());
        QCOMPARE(stored("tamiro-draft-room-1"), QStringLiteral("<none>"));
        QCOMPARE(stored("tamiro-draft-room-2"), QStringLiteral("second room"));
    }

    void pendingTextIsNotLoaded()
    {
        // load() answers from the store alone, so text still waiting for the timer reads as no
        // draft.
        m_drafts->save(6, QStringLiteral("not yet"));
        QCOMPARE(tamiro::testing::await(m_drafts->load(6)), QString());
    }

    void clearAllForgetsEveryDraftAndNothingElse()
    {
        m_drafts->save(1, QStringLiteral("one"));
        // Each draft is flushed before the next save, or "twelve" would replace "one" in the
        // single slot and only one key would exist to clear.
        tamiro::testing::await(m_drafts->flush());
        m_drafts->save(12, QStringLiteral("twelve"));
        tamiro::testing::await(m_drafts->flush());
        // This key shares the start "tamiro-" with the drafts but not "tamiro-draft-room-", so
        // clearing by too short a prefix would delete it.
        m_store->setString(QStringLiteral("tamiro-other"), QStringLiteral("kept"));
        m_drafts->save(2, QStringLiteral("waiting"));

        m_drafts->clearAll();
        QVERIFY(!m_drafts->hasPending());
        QTest::qWait(int(debounce.count()) * 2); // the waiting text is not written later
        QCOMPARE(stored(QStringLiteral("tamiro-draft-room-1")), QStringLiteral("<none>"));
        QCOMPARE(stored(QStringLiteral("tamiro-draft-room-12")), QStringLiteral("<none>"));
        QCOMPARE(stored(QStringLiteral("tamiro-draft-room-2")), QStringLiteral("<none>"));
        QCOMPARE(stored(QStringLiteral("tamiro-other")), QStringLiteral("kept"));
    }

    void survivesARestart()
    {
        m_drafts->save(8, QStringLiteral("また後で"));
        tamiro::testing::await(m_drafts->flush());
        m_drafts.reset();
        // A new DraftStorage over a new store object shares only the path with the first, so the
        // text must come through the file.
        DraftStorage again(std::make_shared<SettingsPreferencesStore>(path()), debounce);
        QCOMPARE(tamiro::testing::await(again.load(8)), QStringLiteral("また後で"));
    }

    void storeFailures()
    {
        DraftStorage drafts(std::make_shared<FailingStore>(), 10ms);
        QVERIFY_THROWS_EXCEPTION(PreferencesError, tamiro::testing::await(drafts.load(1)));
        drafts.save(1, QStringLiteral("x"));
        // The write error reaches whoever awaits flush(), and the text is given up all the same:
        // nothing stays pending for another try.
        QVERIFY_THROWS_EXCEPTION(PreferencesError, tamiro::testing::await(drafts.flush()));
        QVERIFY(!drafts.hasPending());
        // A timed write that fails is dropped quietly.
        drafts.save(1, QStringLiteral("y"));
        QTRY_VERIFY_WITH_TIMEOUT(!drafts.hasPending(), 5000);
    }
};

TAMIRO_TEST_MAIN_CORE(TestDraftStorage)
#include "test_draft_storage.moc"
