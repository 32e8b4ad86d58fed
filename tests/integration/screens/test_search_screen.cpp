// The message search against the devserver: a query is sent once typing pauses, trimmed, and
// only from two characters on; a shorter text empties the list without a request; a failed
// search keeps the list; a hit opens its room at the message; the query typed last is there
// again on the next visit.

#include "signed_in_container.h"
#include "test_main.h"
#include "test_mode.h"

#include "providers/provider_container.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "screens/search/search_screen_state.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace tamiro;
using namespace tamiro::testing;
using namespace std::chrono_literals;

namespace {

// The workspace in this path is the one init() signs in to. The same constant picks out the
// recorded requests and names the path to fail.
const QString kSearchPath = QStringLiteral("/api/mobile/acme/search");

QString titleOf(const SearchScreenState &state, int row)
{
    return state.results()->index(row).data(SearchHitListModel::TitleRole).toString();
}

// Returns a copy of the titles in row order, so a list taken before a failed search can be
// compared with the one after it.
QStringList titles(const SearchScreenState &state)
{
    QStringList all;
    for (int row = 0; row < state.results()->count(); ++row)
        all.append(titleOf(state, row));
    return all;
}

} // namespace

class TestSearchScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
    }
    void init()
    {
        // The devserver runs for the whole class, so a failure set up or a request recorded by one
        // test must be dropped before the next.
        m_server.testMode().reset();
        m_server.testMode().clearRequests();
        m_c = signedInContainer(m_server, sato, "acme");
    }
    // The states are locals of the test functions and were given a raw pointer to this container,
    // so they are gone before it is reset.
    void cleanup() { m_c.reset(); }

    void searchesTheTrimmedTextOnceTypingPauses_data();
    void searchesTheTrimmedTextOnceTypingPauses();
    void shortTextEmptiesTheListWithoutARequest_data();
    void shortTextEmptiesTheListWithoutARequest();
    void failedSearchKeepsTheList();
    void directMessageHitsShowDm();
    void openingAHitGoesToItsMessage();
    void queryCarriesOverToTheNextVisit();

private:
    QList<devserver::TestMode::RecordedRequest> searches()
    {
        return m_server.testMode().requestsTo(kSearchPath, "GET");
    }
    // Shortens the typing pause to 30 ms so that a test does not sit through the default one.
    std::unique_ptr<SearchScreenState> screen()
    {
        auto state = std::make_unique<SearchScreenState>(m_c.get());
        state->setSearchDelay(30ms);
        return state;
    }
    // Types `text` and waits for its answer.
    void search(SearchScreenState &state, const QString &text)
    {
        // The spy is attached before the query is set, so an answer cannot slip past it.
        QSignalSpy searched(&state, &SearchScreenState::searched);
        state.setQuery(text);
        QVERIFY(searched.wait(kTimeout));
        QVERIFY(!state.isSearching());
    }

    devserver::DevServer m_server;
    std::unique_ptr<ProviderContainer> m_c;
};

void TestSearchScreen::searchesTheTrimmedTextOnceTypingPauses_data()
{
    QTest::addColumn<QStringList>("keystrokes");
    QTest::addColumn<QString>("sent");
    QTest::newRow("two characters") << QStringList{"資", "資料"} << "資料";
    // Trimmed, the four keystrokes read "", "資", "資料" and "資料"; the spaces must neither reach the
    // server nor cause a second request.
    QTest::newRow("spaces around") << QStringList{" ", " 資", " 資料", " 資料 "} << "資料";
}

void TestSearchScreen::searchesTheTrimmedTextOnceTypingPauses()
{
    QFETCH(QStringList, keystrokes);
    QFETCH(QString, sent);
    auto state = screen();
    // Checks the model's signals and indexes while the search fills it, and fails the test on an
    // inconsistency.
    QAbstractItemModelTester tester(state->results());
    QSignalSpy searched(state.get(), &SearchScreenState::searched);
    // The event loop does not run between these calls, so no pause can end before the last
    // keystroke is set.
    for (const QString &text : keystrokes)
        state->setQuery(text);
    QVERIFY(searched.wait(kTimeout));
    QCOMPARE(searches().size(), 1);
    QCOMPARE(searches().first().query.queryItemValue("q", QUrl::FullyDecoded), sent);
    QVERIFY(state->results()->count() > 0);
    // The "no results" text is expected even though the list has rows: it follows from the query,
    // not from the row count.
    QCOMPARE(state->emptyText(), QStringLiteral("結果が見つかりません"));
}

void TestSearchScreen::shortTextEmptiesTheListWithoutARequest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("emptyText");
    QTest::newRow("one character") << "資"
                                   << "2文字以上で検索できます";
    // Untrimmed this is three characters, trimmed only one. No request goes out, yet the text is
    // "no results" rather than the hint to type two characters, so the hint goes by the untrimmed
    // length.
    QTest::newRow("one character in spaces") << " 資 "
                                             << "結果が見つかりません";
    QTest::newRow("nothing") << ""
                             << "2文字以上で検索できます";
}

void TestSearchScreen::shortTextEmptiesTheListWithoutARequest()
{
    QFETCH(QString, text);
    QFETCH(QString, emptyText);
    auto state = screen();
    // Fills the list first, so that there is something to empty; its request is then cleared to
    // keep it out of the count below.
    search(*state, "資料");
    QVERIFY(state->results()->count() > 0);
    m_server.testMode().clearRequests();

    QSignalSpy counted(state->results(), &SearchHitListModel::countChanged);
    state->setQuery(text);
    QTRY_COMPARE_WITH_TIMEOUT(state->results()->count(), 0, kTimeout);
    QCOMPARE(state->emptyText(), emptyText);
    QCOMPARE(searches().size(), 0);
    // A single change signal means the rows go in one step, not one by one.
    QCOMPARE(counted.size(), 1);
}

void TestSearchScreen::failedSearchKeepsTheList()
{
    auto state = screen();
    search(*state, "資料");
    const QStringList shown = titles(*state);
    QSignalSpy notice(state.get(), &SearchScreenState::notice);
    // Set only after the first search has succeeded, so that there are titles to keep.
    m_server.testMode().failPath(kSearchPath, 500);
    m_server.testMode().clearRequests();
    state->setQuery("明日の件");
    // Waits for the request before looking at isSearching(), which could otherwise be false simply
    // because the search had not begun.
    QTRY_COMPARE_WITH_TIMEOUT(searches().size(), 1, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!state->isSearching(), kTimeout);
    QCOMPARE(titles(*state), shown);
    // The failure stays silent: the user gets no notice.
    QCOMPARE(notice.size(), 0);
}

void TestSearchScreen::directMessageHitsShowDm()
{
    auto state = screen();
    search(*state, "明日の件");
    QVERIFY(state->results()->count() > 0);
    QVERIFY2(titleOf(*state, 0).endsWith(" in (DM)"), qPrintable(titleOf(*state, 0)));
}

void TestSearchScreen::openingAHitGoesToItsMessage()
{
    auto state = screen();
    search(*state, "明日の件");
    // Copies the hit before it is opened. The dereference needs at least one result for this query
    // in the demo data.
    const MessageSearchHit hit = *state->results()->hit(0);
    state->open(0);
    // Compared without running the event loop, so open() must have moved the router by the time it
    // returns. Room 2 and message 7 would give "/rooms/2?message_id=7".
    QCOMPARE(m_c->read(routerProvider)->location(),
             QStringLiteral("/rooms/%1?message_id=%2").arg(*hit.chatRoomId()).arg(*hit.id()));
}

void TestSearchScreen::queryCarriesOverToTheNextVisit()
{
    auto first = screen();
    search(*first, "資料");
    const int shown = first->results()->count();
    // Ends the first visit before the second begins; both use the same container. Its request is
    // cleared so that the count at the end covers the second visit alone.
    first.reset();
    m_server.testMode().clearRequests();

    // Built without screen() and never given a query: the restored text must start the search by
    // itself, after the default pause.
    SearchScreenState again(m_c.get());
    QCOMPARE(again.query(), QStringLiteral("資料"));
    QSignalSpy searched(&again, &SearchScreenState::searched);
    QVERIFY(searched.wait(kTimeout));
    QCOMPARE(again.results()->count(), shown);
    QCOMPARE(searches().size(), 1);
}

TAMIRO_TEST_MAIN_GUI(TestSearchScreen)
#include "test_search_screen.moc"
