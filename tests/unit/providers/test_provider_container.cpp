/*
 * Exercises the provider container: how values are computed, cached, recomputed, listened to,
 * overridden and disposed. The providers are global constants that only describe a computation,
 * while each test creates its own container to hold the values. Most computations bump a shared
 * counter, so a test can tell a cached answer from a new run. Fetches wait on a shared gate that
 * the test opens with a chosen number, which makes loading states and overlapping requests
 * repeatable. Both the counter and the gate are renewed before every test.
 */
#include "providers/future_provider.h"
#include "providers/notifier_provider.h"
#include "providers/provider.h"
#include "providers/provider_family.h"
#include "providers/state_provider.h"

#include "test_main.h"

#include <QCoroSignal>

using namespace tamiro;

namespace {

// Holds fetches open until the test releases them.
class Gate : public QObject {
    Q_OBJECT
signals:
    void released(int value);
};

// Borrowed from the test object, which owns the gate. The fetch is a free function used by a
// global provider, so it can reach the gate only through a global. It is null between tests.
Gate *g_gate = nullptr;

// Lets the held fetches go on (the signal resumes them through the event queue).
void release(int value)
{
    emit g_gate->released(value);
    // Delivers the queued resumptions now, so that a test can read the settled value right after
    // this call without waiting.
    QCoreApplication::sendPostedEvents();
}
// Runs of the compute functions that bump it, summed over all providers and containers. A test
// that mixes providers has to count their runs together.
int g_builds = 0;

// A notifier for the container to follow: the current value comes from state, and the signal says
// that it should be looked at again.
class Counter : public QObject {
    Q_OBJECT
public:
    int state() const { return m_state; }
    void increment()
    {
        ++m_state;
        emit stateChanged();
    }
    void touch() { emit stateChanged(); } // same state, emitted again
signals:
    void stateChanged();

private:
    int m_state = 0;
};

const StateProvider<int> inputProvider("input", 1);
const StateProvider<int> otherProvider("other", 10);

const Provider<int> doubledProvider("doubled", CellLifetime::Kept, [](Ref ref) {
    ++g_builds;
    return ref.watch(inputProvider) * 2;
});

// Takes one input with read and the other with watch. Only the watched one triggers a new run, but
// that run then picks up the latest value of both.
const Provider<int> readOnceProvider("readOnce", CellLifetime::Kept, [](Ref ref) {
    ++g_builds;
    return ref.read(inputProvider) + ref.watch(otherProvider);
});

const Provider<int> autoProvider("auto", CellLifetime::AutoDispose, [](Ref ref) {
    ++g_builds;
    return ref.watch(inputProvider) + 100;
});

// Has the same computation as the kept variant after it and differs only in lifetime, so the two
// together show what lifetime does to the cell they watch.
const Provider<int> dependsOnAutoProvider("dependsOnAuto", CellLifetime::AutoDispose,
                                          [](Ref ref) { return ref.watch(autoProvider) + 1; });

const Provider<int> keptOnAutoProvider("keptOnAuto", CellLifetime::Kept,
                                       [](Ref ref) { return ref.watch(autoProvider) + 1; });

QCoro::Task<int> gatedFetch(Ref ref)
{
    ++g_builds;
    // Watched before the first suspension, so the dependency is in place while the fetch waits.
    // The input is also fixed here: a fetch begun with 2 still answers for 2 after the input has
    // moved on to 3.
    const int input = ref.watch(inputProvider);
    const int released = co_await qCoro(g_gate, &Gate::released);
    // A negative number is how a test orders this fetch to fail.
    if (released < 0)
        throw std::runtime_error("fetch failed");
    co_return input * 100 + released;
}

const FutureProvider<int> fetchProvider("fetch", CellLifetime::AutoDispose, gatedFetch);

// Does not wait on the gate, so its result is ready at the first read. Key 3 with input 1 gives
// 3001, which shows both parts in one number.
QCoro::Task<int> familyFetch(Ref ref, int key)
{
    ++g_builds;
    const int input = ref.watch(inputProvider);
    co_return key * 1000 + input;
}

const ProviderFamily<int, FutureProvider<int>> familyProvider("family", CellLifetime::AutoDispose,
                                                              familyFetch);

const NotifierProvider<Counter> counterProvider("counter",
                                                [](Ref) { return std::make_shared<Counter>(); });

} // namespace

class TestProviderContainer : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        g_builds = 0;
        // A new gate for each test also drops whatever was still connected to the old one.
        m_gate = std::make_unique<Gate>();
        g_gate = m_gate.get();
    }
    void cleanup() { g_gate = nullptr; }

    void createdOnFirstReadAndRecomputedOnWatchedChange()
    {
        ProviderContainer container;
        QVERIFY(!container.exists(doubledProvider));
        QCOMPARE(container.read(doubledProvider), 2);
        QCOMPARE(container.read(doubledProvider), 2);
        QCOMPARE(g_builds, 1);

        inputProvider.controller(container).set(5);
        // The new run happens during set and not at the next read: the count is already 2 before
        // anything asks for the value.
        QCOMPARE(g_builds, 2);
        QCOMPARE(container.read(doubledProvider), 10);

        // An equal value is no change.
        inputProvider.controller(container).set(5);
        QCOMPARE(g_builds, 2);
    }

    void inputReadOnceDoesNotRecompute()
    {
        ProviderContainer container;
        // 1 + 10 gives 11. Setting the first input to 7 leaves that cached; setting the other to
        // 20 causes a run that reads both, 7 + 20.
        QCOMPARE(container.read(readOnceProvider), 11);
        inputProvider.controller(container).set(7);
        QCOMPARE(container.read(readOnceProvider), 11);
        otherProvider.controller(container).set(20);
        QCOMPARE(container.read(readOnceProvider), 27);
        QCOMPARE(g_builds, 2);
    }

    void listenersSeeChangesOnly()
    {
        ProviderContainer container;
        QList<QPair<int, int>> seen;
        auto sub = container.listen(doubledProvider, [&](int previous, int next) {
            seen.append({previous, next});
        });
        inputProvider.controller(container).set(3);
        inputProvider.controller(container).set(3);
        inputProvider.controller(container).set(4);
        // The first pair starts from 2, the value computed when the listener was added, and that
        // value is not itself reported. Setting 3 a second time adds nothing.
        QCOMPARE(seen, (QList<QPair<int, int>>{{2, 6}, {6, 8}}));

        // Closing ends the callbacks but not the cell, which is kept and follows the input to 9.
        // The next listener therefore finds 18.
        sub.close();
        inputProvider.controller(container).set(9);
        QCOMPARE(seen.size(), 2);

        QList<int> immediate;
        // The last argument asks for the current value at once, ahead of any change.
        auto sub2 = container.listen(
            doubledProvider, [&](int v) { immediate.append(v); }, true);
        QCOMPARE(immediate, QList<int>{18});
    }

    void autoDisposedWhenNothingListens()
    {
        ProviderContainer container;
        QSignalSpy disposed(&container, &ProviderContainer::cellDisposed);
        QCOMPARE(container.read(autoProvider), 101);
        QCOMPARE(container.read(autoProvider), 101);
        QCOMPARE(g_builds, 1); // two reads in one turn of the event loop share one value
        // Disposal waits for the event loop instead of happening as the read ends, so the check
        // has to keep the loop running until the cell is gone.
        QTRY_VERIFY(!container.exists(autoProvider));
        QCOMPARE(disposed.value(0).value(0).toString(), QStringLiteral("auto"));

        // Computed afresh on the next read.
        QCOMPARE(container.read(autoProvider), 101);
        QCOMPARE(g_builds, 2);

        // A listener keeps it; closing the listener lets it go.
        auto sub = container.listen(autoProvider, [](int) {});
        // Gives a pending disposal time to run. Without the wait the next check would pass whether
        // or not the listener protects the cell.
        QTest::qWait(20);
        QVERIFY(container.exists(autoProvider));
        sub.close();
        QTRY_VERIFY(!container.exists(autoProvider));
    }

    void dependentCellKeepsAutoDisposedInputAlive()
    {
        ProviderContainer container;
        {
            // Nobody listens to the inner cell directly; it is held by the cell that watches it.
            // The subscription ends with this block.
            auto sub = container.listen(dependsOnAutoProvider, [](int) {});
            QTest::qWait(20);
            QVERIFY(container.exists(autoProvider));
            QCOMPARE(container.read(dependsOnAutoProvider), 102);
        }
        // The chain goes once its last listener is gone.
        QTRY_VERIFY(!container.exists(dependsOnAutoProvider));
        QTRY_VERIFY(!container.exists(autoProvider));

        // A kept cell watching an auto-disposed one keeps it for good.
        QCOMPARE(container.read(keptOnAutoProvider), 102);
        QTest::qWait(20);
        QVERIFY(container.exists(keptOnAutoProvider));
        QVERIFY(container.exists(autoProvider));
    }

    void asyncCellLoadsThenHoldsData()
    {
        ProviderContainer container;
        QList<AsyncValue<int>> seen;
        auto sub =
            container.listen(fetchProvider, [&](const AsyncValue<int> &v) { seen.append(v); });
        AsyncValue<int> value = container.read(fetchProvider);
        // The first load has no earlier value to show, unlike a reload, which keeps the last one.
        QVERIFY(value.isLoading());
        QVERIFY(!value.hasValue());

        release(7);
        value = container.read(fetchProvider);
        QVERIFY(value.hasData());
        QCOMPARE(value.value(), std::optional<int>(107));
        // Only the arrival of the data was reported: the listener is not called for the loading
        // state that it started with.
        QCOMPARE(seen.size(), 1);
    }

    void refetchKeepsPreviousDataAndDropsOlderAnswer()
    {
        ProviderContainer container;
        QList<AsyncValue<int>> seen;
        auto sub =
            container.listen(fetchProvider, [&](const AsyncValue<int> &v) { seen.append(v); });
        release(1);
        QCOMPARE(container.read(fetchProvider).value(), std::optional<int>(101));

        // Input changes twice while fetching: the first refetch is overtaken by the second.
        inputProvider.controller(container).set(2);
        AsyncValue<int> reloading = container.read(fetchProvider);
        QVERIFY(reloading.isLoading());
        // Loading and reloading hold together here, and the old 101 stays readable so that a view
        // need not go blank.
        QVERIFY(reloading.isReloading());
        QCOMPARE(reloading.value(), std::optional<int>(101));
        inputProvider.controller(container).set(3);
        // One run for the first load and one for each input change: a new fetch starts at once and
        // does not wait for the pending one.
        QCOMPARE(g_builds, 3);

        release(5); // both pending fetches resume; only the latest counts
        const AsyncValue<int> settled = container.read(fetchProvider);
        QVERIFY(settled.hasData());
        // The same 5 reaches both fetches: the older would give 2 * 100 + 5 = 205, the newer gives
        // 305. The loop below checks that 205 was not even reported in passing.
        QCOMPARE(settled.value(), std::optional<int>(305));
        for (const auto &v : seen)
            QVERIFY(v.value() != std::optional<int>(205));
    }

    void failureKeepsPreviousData()
    {
        ProviderContainer container;
        auto sub = container.listen(fetchProvider, [](const AsyncValue<int> &) {});
        release(4);
        // The cell has a listener, so this starts a new fetch at once, and the release after it
        // has something to resume.
        container.invalidate(fetchProvider);
        release(-1);
        const AsyncValue<int> failed = container.read(fetchProvider);
        QVERIFY(failed.hasError());
        QCOMPARE(failed.errorText(), QStringLiteral("fetch failed"));
        QCOMPARE(failed.value(), std::optional<int>(104));
        // The old 104 is still there for those who ask for value, but requireValue reports the
        // error instead of handing out outdated data.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failed.requireValue());
    }

    void invalidateRefetchesListenedCellAtOnce()
    {
        ProviderContainer container;
        auto sub = container.listen(fetchProvider, [](const AsyncValue<int> &) {});
        release(1);
        QCOMPARE(g_builds, 1);
        container.invalidate(fetchProvider);
        QCOMPARE(g_builds, 2);
        QVERIFY(container.read(fetchProvider).isReloading());
        release(2);
        QCOMPARE(container.read(fetchProvider).value(), std::optional<int>(102));
    }

    // The counterpart of the test before it: with no listener the cell is dropped, and no work is
    // done until somebody reads it.
    void invalidateDiscardsUnlistenedCellUntilNextRead()
    {
        ProviderContainer container;
        QCOMPARE(container.read(doubledProvider), 2);
        container.invalidate(doubledProvider);
        QVERIFY(!container.exists(doubledProvider));
        QCOMPARE(g_builds, 1);
        QCOMPARE(container.read(doubledProvider), 2);
        QCOMPARE(g_builds, 2);
    }

    void familyKeysCompareByValue()
    {
        ProviderContainer container;
        // The addresses are compared, so one key has to give the very same provider object on
        // every call. The container can then share one cell among all who ask for that key.
        QCOMPARE(&familyProvider(3), &familyProvider(3));
        QVERIFY(&familyProvider(3) != &familyProvider(4));

        auto a = container.listen(familyProvider(3), [](const AsyncValue<int> &) {});
        auto b = container.listen(familyProvider(3), [](const AsyncValue<int> &) {});
        auto c = container.listen(familyProvider(4), [](const AsyncValue<int> &) {});
        // Three listeners, but only two keys, so two runs.
        QCOMPARE(g_builds, 2);
        QCOMPARE(container.read(familyProvider(3)).value(), std::optional<int>(3001));
        QCOMPARE(container.read(familyProvider(4)).value(), std::optional<int>(4001));

        // Invalidating one key refreshes every listener of that key, and only that key.
        container.invalidate(familyProvider(3));
        QCOMPARE(g_builds, 3);

        // An input change refetches every live member.
        inputProvider.controller(container).set(2);
        // Both live members watch the input: 3 runs so far plus 2. Invalidating the whole family
        // then adds 2 more.
        QCOMPARE(g_builds, 5);
        QCOMPARE(container.read(familyProvider(4)).value(), std::optional<int>(4002));

        familyProvider.invalidateAll(container);
        QCOMPARE(g_builds, 7);
    }

    void overrides()
    {
        // The replacements belong to this container alone and are given when it is created. The
        // family override ignores the input and returns key + 1, and the fetch override holds data
        // at once without the gate being opened.
        ProviderContainer container({
            inputProvider.overrideWithValue(40),
            doubledProvider.overrideWith([](Ref ref) { return -ref.watch(inputProvider); }),
            familyProvider.overrideWith(
                [](Ref, int key) { return detail::readyTask<int>(key + 1); }),
            fetchProvider.overrideWithValue(9),
        });
        QCOMPARE(container.read(inputProvider), 40);
        QCOMPARE(container.read(doubledProvider), -40);
        // Overriding a state provider replaces only its starting value. The overridden computation
        // watches it as usual, so -40 becomes -41.
        inputProvider.controller(container).set(41); // still writable
        QCOMPARE(container.read(doubledProvider), -41);
        QCOMPARE(container.read(familyProvider(5)).value(), std::optional<int>(6));
        QCOMPARE(container.read(fetchProvider).value(), std::optional<int>(9));

        // Other containers are unaffected.
        ProviderContainer plain;
        // The new container starts from the input's own default of 1 and not from 41, because
        // state is kept in containers and not in the providers.
        QCOMPARE(plain.read(doubledProvider), 2);
    }

    void notifierCellFollowsItsNotifier()
    {
        ProviderContainer container;
        QList<int> seen;
        auto sub = container.listen(counterProvider, [&](int v) { seen.append(v); });
        auto counter = counterProvider.notifier(container);
        counter->increment();
        // The signal alone is not a change: the state is compared with the last one, and the
        // repeated 1 is not passed on.
        counter->touch(); // unchanged state: nobody notified
        counter->increment();
        QCOMPARE(seen, (QList<int>{1, 2}));
        QCOMPARE(container.read(counterProvider), 2);
        // Each request returns the same notifier object, so state changed through one handle is
        // seen through all.
        QCOMPARE(counterProvider.notifier(container), counter);
    }

    void disposeCallbacksRunOnRebuildAndDisposal()
    {
        // Static because the callback captures nothing and may run after this slot's inner block
        // has ended. It is reset by hand, as init knows only the shared build counter.
        static int disposals = 0;
        disposals = 0;
        static const Provider<int> withCleanup("withCleanup", CellLifetime::AutoDispose,
                                               [](Ref ref) {
                                                   ref.onDispose([] { ++disposals; });
                                                   return ref.watch(inputProvider);
                                               });
        ProviderContainer container;
        {
            auto sub = container.listen(withCleanup, [](int) {});
            inputProvider.controller(container).set(2);
            // The rebuild runs the callback of the run it replaces, and the new run registers its
            // own. Disposal then runs that one, which gives 2; a total of 3 would mean the first
            // callback had been kept.
            QCOMPARE(disposals, 1);
        }
        QTRY_COMPARE(disposals, 2);
    }

private:
    // Owns the gate that the global pointer refers to. It is replaced in init, so the pointer has
    // to be set again each time.
    std::unique_ptr<Gate> m_gate;
};

TAMIRO_TEST_MAIN_CORE(TestProviderContainer)
#include "test_provider_container.moc"
