// The start-DM picker against the devserver: the list follows what was typed last, even when
// the service answers an earlier query after a later one; picking a person opens the DM, and a
// failed start is a notice.

#include "shell_fixture.h"
#include "test_main.h"

#include "routing/router.h"
#include "routing/router_provider.h"
#include "services/api_client.h"
#include "widgets/start_dm_sheet_state.h"
#include "widgets/tenant_user_list_model.h"

#include <QAbstractItemModelTester>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>

using namespace tamiro;
using namespace tamiro::testing;
using namespace std::chrono_literals;

namespace {

// The tenant in this path must be the one the tests sign in to, "acme", or the delays, failures
// and counts would apply to requests that are never made.
const QString searchPath = QStringLiteral("/api/mobile/acme/tenant-users/search");

// Keeps the order of the model, so comparing two results also notices rows that changed places.
QList<qint64> idsShown(const TenantUserListModel &model)
{
    QList<qint64> ids;
    for (const TenantUser &user : model.users())
        ids.append(user.id());
    return ids;
}

} // namespace

class TestStartDmSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({.seedDemo = true}), qPrintable(m_server.errorString()));
        // Looked up after seeding, so the tests don't depend on a fixed number.
        m_tanakaId = m_server.userId(tanaka);
    }
    void init()
    {
        m_server.testMode().reset();
        m_server.testMode().clearRequests();
    }

    void slowOlderAnswerNeverReplacesTheNewerList();
    void failedSearchKeepsTheList();
    void pickingAPersonOpensTheDm();
    void failedStartIsANotice();

private:
    // Records the query of every search answer the client receives, in order of arrival.
    void recordAnswers(ProviderContainer &c, QStringList &arrived)
    {
        // Listens on the client's own network manager. Its finished signal also comes for failed
        // replies, which failedSearchKeepsTheList() relies on.
        QNetworkAccessManager &http = c.read(apiClientProvider)->http();
        connect(&http, &QNetworkAccessManager::finished, this, [&arrived](QNetworkReply *reply) {
            if (reply->url().path() == searchPath)
                arrived.append(QUrlQuery(reply->url()).queryItemValue("q", QUrl::FullyDecoded));
        });
    }

    devserver::DevServer m_server;
    qint64 m_tanakaId = 0;
};

void TestStartDmSheet::slowOlderAnswerNeverReplacesTheNewerList()
{
    auto c = signedInContainer(m_server, sato, "acme");
    // The answer for "ta" (four people) comes late; "tanaka" (one) at once.
    m_server.testMode().delayQuery(searchPath, "q", "ta", 1500ms);
    // Declared before the picker exists, so that its first search, with an empty query, is
    // recorded too.
    QStringList arrived;
    recordAnswers(*c, arrived);

    StartDmSheetState state(c.get());
    state.setSearchDelay(20ms);
    // Checks the model's signals and indexes while the list is replaced, not only its final
    // content.
    QAbstractItemModelTester tester(state.users());
    QSignalSpy searched(&state, &StartDmSheetState::searched);
    // The picker searches once without any typing. Waiting for this gives the later counts a fixed
    // start of 1.
    QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 1, kTimeout);
    const QList<qint64> everyone = idsShown(*state.users());
    // More than the four people of "ta", so the full list can't be mistaken for either of the
    // narrower results.
    QVERIFY(everyone.size() > 4);

    state.setQuery(QStringLiteral("ta"));
    // The second request is the one for "ta". Typing on before it was sent could let the search
    // delay swallow it, and then there would be no late answer to test.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.testMode().requestsTo(searchPath).size(), 2, kTimeout);
    state.setQuery(QStringLiteral("tanaka"));
    QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 2, kTimeout);
    QCOMPARE(searched.at(1).first().toString(), QStringLiteral("tanaka"));
    QCOMPARE(idsShown(*state.users()), QList<qint64>{m_tanakaId});

    // The slow answer arrives after the newer one, and the list stays.
    QTRY_COMPARE_WITH_TIMEOUT(arrived, (QStringList{"", "tanaka", "ta"}), kTimeout);
    // The answer is recorded as it arrives, so the picker gets a moment to act on it wrongly
    // before the list is checked.
    QTest::qWait(100);
    // The outdated answer must not be announced either: the count stays at 2, for the empty query
    // and "tanaka".
    QCOMPARE(searched.size(), 2);
    QCOMPARE(idsShown(*state.users()), QList<qint64>{m_tanakaId});
}

void TestStartDmSheet::failedSearchKeepsTheList()
{
    auto c = signedInContainer(m_server, sato, "acme");
    QStringList arrived;
    recordAnswers(*c, arrived);
    StartDmSheetState state(c.get());
    state.setSearchDelay(20ms);
    QSignalSpy searched(&state, &StartDmSheetState::searched);
    QTRY_COMPARE_WITH_TIMEOUT(searched.size(), 1, kTimeout);
    const QList<qint64> everyone = idsShown(*state.users());

    // Set only after the first search succeeded, so that there is a list to keep.
    m_server.testMode().failPath(searchPath, 500);
    state.setQuery(QStringLiteral("tanaka"));
    QTRY_COMPARE_WITH_TIMEOUT(arrived, (QStringList{"", "tanaka"}), kTimeout);
    QTest::qWait(100);
    QCOMPARE(idsShown(*state.users()), everyone);
    // A failed search emits no searched signal, so the only one is from the first list.
    QCOMPARE(searched.size(), 1);
}

void TestStartDmSheet::pickingAPersonOpensTheDm()
{
    auto c = signedInContainer(m_server, sato, "acme");
    StartDmSheetState state(c.get());
    QSignalSpy opened(&state, &StartDmSheetState::opened);
    QSignalSpy notice(&state, &StartDmSheetState::notice);
    // Takes the id directly, so the test need not wait for the list to load.
    state.startDm(m_tanakaId);
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, kTimeout);
    // An argument that isn't a number converts to 0, which the next check refuses.
    const qint64 roomId = opened.first().first().toLongLong();
    QVERIFY(roomId > 0);
    QTRY_COMPARE(c->read(routerProvider)->location(), QStringLiteral("/rooms/%1").arg(roomId));
    QCOMPARE(notice.size(), 0);
}

void TestStartDmSheet::failedStartIsANotice()
{
    auto c = signedInContainer(m_server, sato, "acme");
    StartDmSheetState state(c.get());
    QSignalSpy opened(&state, &StartDmSheetState::opened);
    QSignalSpy notice(&state, &StartDmSheetState::notice);
    // Read before the attempt, to show at the end that the failure did not navigate.
    const QString before = c->read(routerProvider)->location();
    m_server.testMode().failPath(QStringLiteral("/api/mobile/acme/dm/start"), 500);
    state.startDm(m_tanakaId);
    QTRY_COMPARE_WITH_TIMEOUT(notice.size(), 1, kTimeout);
    const QString prefix = QStringLiteral("DM開始に失敗しました: ");
    const QString text = notice.first().at(0).toString();
    // The text must be longer than the prefix: the notice has to give a reason after it.
    QVERIFY2(text.startsWith(prefix) && text.size() > prefix.size(), qPrintable(text));
    QCOMPARE(notice.first().at(1).toInt(), 0); // the snackbar's usual time
    QCOMPARE(opened.size(), 0);
    QCOMPARE(c->read(routerProvider)->location(), before);
}

TAMIRO_TEST_MAIN_GUI(TestStartDmSheet)
#include "test_start_dm_sheet.moc"
