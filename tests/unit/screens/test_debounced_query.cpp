// Search as you type: one search per pause in typing, only the latest search's answer (or
// failure) reaches the screen whatever order the answers come in, the loading flag follows the
// latest search, and nothing is applied once the query object is gone.

#include "test_main.h"

#include "screens/debounced_query.h"

#include <QCoroSignal>
#include <QPointer>
#include <QSignalSpy>

#include <memory>
#include <stdexcept>

using namespace tamiro;
using namespace std::chrono_literals;

namespace {

// Opens once, when the test answers its query.
class Gate : public QObject {
    Q_OBJECT
signals:
    // A lookup waits on this signal, which carries no data; the answer or failure is read from the
    // Directory once the wait ends.
    void opened();
};

// A directory whose answers the test hands out one query at a time, in any order.
class Directory : public QObject {
    Q_OBJECT
public:
    // The queries in the order their lookups started, repeats included, so a comparison with the
    // whole list also catches a search too many.
    QStringList asked;

    // Makes the gate on first use and returns the same one for the same query afterwards, so the
    // lookup and the answer meet on one object. The directory is its parent and deletes it.
    Gate *gateOf(const QString &query)
    {
        Gate *&gate = m_gates[query];
        if (!gate)
            gate = new Gate;
        gate->setParent(this);
        return gate;
    }
    void answer(const QString &query, const QStringList &people)
    {
        // The answer has to be stored before the signal goes out, because the waiting lookup may
        // resume inside the emit and read it there. fail keeps the same order.
        m_answers.insert(query, people);
        emit gateOf(query)->opened();
    }
    void fail(const QString &query)
    {
        m_failures.insert(query);
        emit gateOf(query)->opened();
    }
    bool fails(const QString &query) const { return m_failures.contains(query); }
    QStringList answerFor(const QString &query) const { return m_answers.value(query); }

private:
    QHash<QString, Gate *> m_gates;
    QHash<QString, QStringList> m_answers;
    QSet<QString> m_failures;
};

// A coroutine that stands in for a request to the service. It takes its parameters by value, since
// they must live on in the coroutine while it waits, after the caller's own objects are gone. A
// QCoro task starts running when called, so the query is in asked before the call returns.
QCoro::Task<QStringList> lookUp(QPointer<Directory> directory, QString query)
{
    directory->asked.append(query);
    QPointer<Gate> gate = directory->gateOf(query);
    co_await qCoro(gate.data(), &Gate::opened, 10s);
    // The directory may have been deleted during the wait; the QPointer is then null, and reading
    // the answer would touch a dead object.
    if (!directory)
        throw std::runtime_error("never answered");
    if (directory->fails(query))
        throw std::runtime_error("directory unavailable");
    co_return directory->answerFor(query);
}

QCoro::Task<QStringList> failAtOnce()
{
    throw std::runtime_error("no connection");
    // Not reached, but it makes this function a coroutine: the exception is then kept in the task,
    // where the awaiting side meets it. Without it the call itself would throw.
    co_return QStringList();
}

} // namespace

class TestDebouncedQuery : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each data row, so nothing asked or
    // shown carries over. The 10 ms delay keeps the waits short.
    void init()
    {
        m_directory = std::make_unique<Directory>();
        m_shown.clear();
        m_query = std::make_unique<DebouncedQuery>(10ms);
        // The search holds a QPointer, which neither keeps the directory alive nor dangles once
        // init replaces it for the next test.
        QPointer<Directory> directory(m_directory.get());
        m_query->setSearch<QStringList>(
            [directory](QString query) { return lookUp(directory, std::move(query)); },
            [this](QStringList people) { m_shown.append(people); });
    }

    void onlyTheLatestAnswerIsShown_data()
    {
        QTest::addColumn<bool>("olderArrivesLast");
        QTest::newRow("older answer after the newer one") << true;
        QTest::newRow("older answer before the newer one") << false;
    }
    void onlyTheLatestAnswerIsShown()
    {
        QFETCH(bool, olderArrivesLast);
        QSignalSpy answered(m_query.get(), &DebouncedQuery::answered);
        typeTwoSearches();
        // A failed QTRY_COMPARE in the helper returns from the helper alone, so the caller has to
        // look and stop by itself.
        if (QTest::currentTestFailed())
            return;
        const QStringList older{"高橋 結衣", "田中 蓮", "中村 健太"};
        const QStringList newer{"田中 蓮"};
        if (olderArrivesLast) {
            m_directory->answer(QStringLiteral("tanaka"), newer);
            // The newer answer must be on screen before the older one is let go; otherwise this
            // row would not show that a late answer is dropped.
            QTRY_COMPARE(m_shown, QList<QStringList>{newer});
            m_directory->answer(QStringLiteral("ta"), older);
        } else {
            m_directory->answer(QStringLiteral("ta"), older);
            m_directory->answer(QStringLiteral("tanaka"), newer);
            QTRY_COMPARE(m_shown, QList<QStringList>{newer});
        }
        // Gives an older answer still in the event queue its chance to be applied, so that the
        // comparison below would notice it.
        QCoreApplication::processEvents();
        QCOMPARE(m_shown, QList<QStringList>{newer});
        // answered is emitted for the search whose answer was applied, with its query as the first
        // argument; the dropped search emits nothing.
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().first().toString(), QStringLiteral("tanaka"));
        QVERIFY(!m_query->isLoading());
    }

    void aPauseInTypingRunsOneSearch()
    {
        // No event loop runs between these: the timer is restarted each time.
        m_query->setQuery(QStringLiteral("t"));
        m_query->setQuery(QStringLiteral("ta"));
        m_query->setQuery(QStringLiteral("tan "));
        QTRY_COMPARE(m_directory->asked, QStringList{"tan "}); // as typed, not trimmed
        m_directory->answer(QStringLiteral("tan "), {QStringLiteral("田中 蓮")});
        QTRY_COMPARE(m_shown.size(), 1);
        // Compared again after the answer, to show that no second search started for the same
        // text.
        QCOMPARE(m_directory->asked, QStringList{"tan "});
        QCOMPARE(m_query->query(), QStringLiteral("tan "));
    }

    void searchNowDoesNotWaitForAPause()
    {
        // With a delay of an hour the timer can't be what starts the search within the test.
        m_query->setDelay(1h);
        m_query->searchNow();
        // Checked without running the event loop: searchNow starts the lookup before it returns,
        // and it does so for an empty query too.
        QCOMPARE(m_directory->asked, QStringList{QString()});
        QVERIFY(m_query->isLoading());
        m_directory->answer(QString(), {});
        QTRY_VERIFY(!m_query->isLoading());
    }

    void loadingFollowsTheLatestSearch()
    {
        QSignalSpy loading(m_query.get(), &DebouncedQuery::loadingChanged);
        QVERIFY(!m_query->isLoading());
        typeTwoSearches();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_query->isLoading());
        m_directory->answer(QStringLiteral("ta"), {});
        QCoreApplication::processEvents();
        QVERIFY(m_query->isLoading()); // the older answer does not end the newer search
        m_directory->answer(QStringLiteral("tanaka"), {});
        QTRY_VERIFY(!m_query->isLoading());
        // Two changes for two searches: on when "ta" starts and off when "tanaka" is answered. The
        // flag stays on when the second search takes over, so nothing is emitted in between.
        QCOMPARE(loading.size(), 2);
    }

    void onlyTheLatestFailureIsReported()
    {
        QSignalSpy failed(m_query.get(), &DebouncedQuery::failed);
        typeTwoSearches();
        if (QTest::currentTestFailed())
            return;
        m_directory->fail(QStringLiteral("ta"));
        QCoreApplication::processEvents();
        // The failure of an outdated search is dropped just like its answer would be, and loading
        // goes on for the newer one.
        QCOMPARE(failed.size(), 0);
        QVERIFY(m_query->isLoading());
        m_directory->fail(QStringLiteral("tanaka"));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("tanaka"));
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("directory unavailable"));
        QVERIFY(m_shown.isEmpty());
        QVERIFY(!m_query->isLoading());
    }

    void aSearchFailingAtOnceIsReported()
    {
        // Replaces the search set in init. This one throws before its first wait, so the failure
        // is already in the task when the query object receives it.
        m_query->setSearch<QStringList>([](QString) { return failAtOnce(); },
                                        [this](QStringList people) { m_shown.append(people); });
        QSignalSpy failed(m_query.get(), &DebouncedQuery::failed);
        m_query->searchNow();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("no connection"));
        QVERIFY(!m_query->isLoading());
    }

    void nothingRunsWithoutASearchToStart()
    {
        QSignalSpy loading(m_query.get(), &DebouncedQuery::loadingChanged);
        m_query->setSearch<QStringList>(
            [](QString) { return std::optional<QCoro::Task<QStringList>>(); },
            [this](QStringList people) { m_shown.append(people); });
        m_query->searchNow();
        m_query->setQuery(QStringLiteral("ta"));
        // Five times the 10 ms delay, so the search put off by setQuery has had its turn as well
        // as the immediate one.
        QTest::qWait(50);
        QCOMPARE(loading.size(), 0);
        QVERIFY(m_shown.isEmpty());
    }

    void cancelDropsTheAnswerOnItsWay()
    {
        m_query->searchNow();
        m_query->cancel();
        // Loading ends with cancel itself, although the lookup is still waiting at its gate; its
        // answer comes later and is ignored.
        QVERIFY(!m_query->isLoading());
        m_directory->answer(QString(), {QStringLiteral("佐藤 陽菜")});
        QCoreApplication::processEvents();
        QVERIFY(m_shown.isEmpty());
    }

    void destroyedWhileASearchRuns()
    {
        m_query->searchNow();
        m_query->setQuery(QStringLiteral("ta")); // and one waiting for the pause
        // At this point one lookup waits at its gate and one search waits for the timer. The first
        // must not call back into the dead object, and the second must not start, which is why
        // asked still holds one entry at the end.
        m_query.reset();
        m_directory->answer(QString(), {QStringLiteral("佐藤 陽菜")});
        QTest::qWait(50);
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(m_directory->asked, QStringList{QString()});
    }

private:
    // Types "ta", waits until its search runs, then "tanaka": both are on their way.
    void typeTwoSearches()
    {
        m_query->setQuery(QStringLiteral("ta"));
        // Waiting here is what makes two searches: typed within the same 10 ms, "tanaka" would
        // restart the timer and "ta" would not be looked up.
        QTRY_COMPARE(m_directory->asked, QStringList{"ta"});
        m_query->setQuery(QStringLiteral("tanaka"));
        QTRY_COMPARE(m_directory->asked, (QStringList{"ta", "tanaka"}));
    }

    std::unique_ptr<Directory> m_directory;
    std::unique_ptr<DebouncedQuery> m_query;
    // One entry for each answer applied, not for each person, so an answer delivered twice shows
    // up as a second entry.
    QList<QStringList> m_shown;
};

TAMIRO_TEST_MAIN_CORE(TestDebouncedQuery)
#include "test_debounced_query.moc"
