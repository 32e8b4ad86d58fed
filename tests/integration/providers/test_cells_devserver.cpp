#include "backend_fixture.h"
#include "signed_in_container.h"

#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/service_providers.h"
#include "providers/unread_providers.h"
#include "routing/router_provider.h"
#include "services/api_client.h"
#include "services/auth_state_notifier.h"
#include "services/drafts/draft_storage.h"
#include "services/mobile_api_service.h"
#include "services/token_storage.h"

#include "test_main.h"

#include <QCoroTask>

using namespace tamiro;
using namespace tamiro::testing;

namespace {

qint64 groupSum(const QList<Room> &rooms)
{
    qint64 sum = 0;
    for (const Room &room : rooms)
        sum += room.type() == QLatin1String("group") ? room.unreadCount() : 0;
    return sum;
}

} // namespace

class TestCellsDevserver : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_server = startDevServer(); }

    void init()
    {
        TokenStorage::memory().clear();
        m_server->testMode().reset();
        m_server->testMode().clearRequests();
    }

    void restoreKeepsTenantSelectionShown()
    {
        auto c = container(m_server->issueToken(sato), QStringLiteral("acme"));
        auto router = c->read(routerProvider);
        QCOMPARE(router->location(), QStringLiteral("/tenants")); // "/" while restoring

        QTRY_VERIFY_WITH_TIMEOUT(signedIn(*c), kTimeout);
        QCOMPARE(c->read(currentTenantCodeProvider), std::optional<QString>("acme"));
        QCOMPARE(router->location(), QStringLiteral("/tenants"));
        QVERIFY(router->refreshCount() >= 1);

        router->go(QStringLiteral("/rooms"));
        QCOMPARE(router->location(), QStringLiteral("/rooms"));
    }

    void noTokenLeadsToLogin()
    {
        auto c = container(std::nullopt, std::nullopt);
        auto router = c->read(routerProvider);
        auto total = c->listen(totalUnreadProvider, [](qint64) {});
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/login"), kTimeout);
        QCOMPARE(c->read(totalUnreadProvider), 0);
        QVERIFY(m_server->testMode().requestsTo(QStringLiteral("/api/mobile/auth/me")).isEmpty());
    }

    // A fetch still waiting for its answer when the container goes ends with it: nothing is
    // left holding the services (a suspended fetch holds the service it calls).
    void disposingTheContainerEndsFetchesInFlight()
    {
        const QString path = QStringLiteral("/api/mobile/acme/rooms");
        auto c = signedInContainer(*m_server);
        m_server->testMode().clearRequests();
        m_server->testMode().delayPath(path, std::chrono::minutes(10));
        // Held by the tenant service, which the fetch holds.
        const std::weak_ptr<ApiClient> client = c->read(apiClientProvider);
        auto rooms = c->listen(roomsProvider, [](const AsyncValue<QList<Room>> &) {});
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->testMode().requestsTo(path).isEmpty(), kTimeout);
        QVERIFY(c->read(roomsProvider).isLoading());

        rooms.close();
        c.reset();
        QVERIFY(client.expired());
    }

    void listsFeedTheUnreadSums()
    {
        auto c = signedInContainer(*m_server);
        QList<qint64> groupSums;
        auto sub = c->listen(groupUnreadProvider, [&](qint64 v) { groupSums.append(v); });
        auto total = c->listen(totalUnreadProvider, [](qint64) {}); // as the application root
        QTRY_VERIFY_WITH_TIMEOUT(c->read(roomsProvider).hasData(), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(c->read(dmListProvider).hasData(), kTimeout);
        const QList<Room> rooms = *c->read(roomsProvider).value();
        QVERIFY(!rooms.isEmpty());
        QCOMPARE(c->read(groupUnreadProvider), groupSum(rooms));

        // Another member writes in one of our groups: after the invalidation the sum grows by
        // one, without dropping to 0 while the list is fetched again.
        const Room group = *std::find_if(rooms.begin(), rooms.end(), [](const Room &r) {
            return r.type() == QLatin1String("group");
        });
        const qint64 before = c->read(groupUnreadProvider);
        postAsOtherMember(*c, group.id());
        groupSums.clear();
        c->invalidate(roomsProvider);
        QTRY_COMPARE_WITH_TIMEOUT(c->read(groupUnreadProvider), before + 1, kTimeout);
        QCOMPARE(groupSums, QList<qint64>{before + 1});

        // The other tenant's count comes from the sign-in snapshot.
        const AuthSnapshot snapshot = *c->read(authStateProvider).value();
        qint64 others = 0;
        for (const Tenant &t : snapshot.tenants)
            others += t.code() == QLatin1String("acme") ? 0 : t.unreadCount();
        QCOMPARE(c->read(otherTenantsUnreadProvider), others);
        QCOMPARE(c->read(totalUnreadProvider),
                 c->read(groupUnreadProvider) + c->read(dmUnreadProvider) + others);
    }

    void switchingTenantFetchesListsAndOpenFamilies()
    {
        auto c = signedInContainer(*m_server);
        auto rooms = c->listen(roomsProvider, [](const AsyncValue<QList<Room>> &) {});
        QTRY_VERIFY_WITH_TIMEOUT(c->read(roomsProvider).hasData(), kTimeout);
        const qint64 roomId = c->read(roomsProvider).value()->first().id();

        QList<AsyncValue<RoomDetail>::Status> detailStates;
        auto detail = c->listen(roomDetailProvider(roomId), [&](const AsyncValue<RoomDetail> &v) {
            detailStates.append(v.status());
        });
        QTRY_VERIFY_WITH_TIMEOUT(c->read(roomDetailProvider(roomId)).hasData(), kTimeout);
        m_server->testMode().clearRequests();
        detailStates.clear();

        currentTenantCodeProvider.controller(*c).set(QStringLiteral("sakura"));
        QVERIFY(c->read(roomsProvider).isReloading());
        QVERIFY(c->read(roomDetailProvider(roomId)).isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!c->read(roomsProvider).isLoading(), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!c->read(roomDetailProvider(roomId)).isLoading(), kTimeout);
        QCOMPARE(detailStates.first(), AsyncValue<RoomDetail>::Status::Loading);
        QVERIFY(
            !m_server->testMode().requestsTo(QStringLiteral("/api/mobile/sakura/rooms")).isEmpty());
        QVERIFY(!m_server->testMode()
                     .requestsTo(QStringLiteral("/api/mobile/sakura/rooms/%1").arg(roomId))
                     .isEmpty());
    }

    void signOutEmptiesEverything()
    {
        auto c = signedInContainer(*m_server);
        auto router = c->read(routerProvider);
        router->go(QStringLiteral("/rooms"));
        auto total = c->listen(totalUnreadProvider, [](qint64) {});
        auto dm = c->listen(dmListProvider, [](const AsyncValue<QList<Room>> &) {});
        QTRY_VERIFY_WITH_TIMEOUT(c->read(roomsProvider).hasData(), kTimeout);
        const qint64 roomId = c->read(roomsProvider).value()->first().id();
        auto detail = c->listen(roomDetailProvider(roomId), [](const AsyncValue<RoomDetail> &) {});
        // Unsent text, written and still waiting, and a setting that is not a draft.
        const auto drafts = c->read(draftStorageProvider);
        const auto preferences = c->read(preferencesStoreProvider);
        drafts->save(roomId, QStringLiteral("内密の下書き"));
        QCoro::waitFor(drafts->flush());
        drafts->save(roomId + 1, QStringLiteral("書きかけ"));
        preferences->setString(QStringLiteral("window-geometry"), QStringLiteral("kept"));

        QCoro::waitFor(authStateProvider.notifier(*c)->logout());

        // The next person to sign in on this machine finds no draft of this account.
        QVERIFY(!drafts->hasPending());
        QCOMPARE(preferences->stringValue(DraftStorage::keyPrefix + QString::number(roomId)),
                 std::nullopt);
        QCOMPARE(preferences->stringValue(QStringLiteral("window-geometry")),
                 QStringLiteral("kept"));

        QCOMPARE(c->read(currentTenantCodeProvider), std::nullopt);
        QCOMPARE(router->location(), QStringLiteral("/login"));
        QCOMPARE(c->read(totalUnreadProvider), 0);
        QCOMPARE(c->read(roomsProvider).value(), std::optional<QList<Room>>(QList<Room>()));
        QCOMPARE(c->read(dmListProvider).value(), std::optional<QList<Room>>(QList<Room>()));
        const AsyncValue<RoomDetail> detailValue = c->read(roomDetailProvider(roomId));
        QVERIFY(detailValue.hasError());
        QCOMPARE(detailValue.errorText(), QStringLiteral("tenant not selected"));
    }

    void unauthorizedAnswerSignsOut()
    {
        auto c = signedInContainer(*m_server);
        auto router = c->read(routerProvider);
        router->go(QStringLiteral("/rooms/1"));
        auto rooms = c->listen(roomsProvider, [](const AsyncValue<QList<Room>> &) {});
        QTRY_VERIFY_WITH_TIMEOUT(c->read(roomsProvider).hasData(), kTimeout);

        m_server->testMode().failPath(QStringLiteral("/api/mobile/acme/rooms"), 401);
        c->invalidate(roomsProvider);
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/login"), kTimeout);
        QVERIFY(!signedIn(*c));
        QCOMPARE(c->read(currentTenantCodeProvider), std::nullopt);
    }

    void serviceCellsAreCreatedOnce()
    {
        auto c = container(std::nullopt, std::nullopt);
        auto api = c->read(apiClientProvider);
        QCOMPARE(c->read(mobileApiProvider).get(), c->read(mobileApiProvider).get());
        QCOMPARE(c->read(authServiceProvider).get(), c->read(authServiceProvider).get());
        QCOMPARE(c->read(apiClientProvider), api);
        QCOMPARE(api->baseUrl().port(), m_server->origin().port());
    }

private:
    std::unique_ptr<ProviderContainer> container(std::optional<QString> token,
                                                 std::optional<QString> tenant)
    {
        QHash<QString, QString> values;
        if (token)
            values.insert(TokenStorage::tokenKey, *token);
        if (tenant)
            values.insert(TokenStorage::tenantKey, *tenant);
        auto browser = std::make_shared<FakeSignInBrowser>();
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            deploymentSettingsProvider.overrideWithValue(settingsFor(*m_server)),
            signInBrowserProvider.overrideWithValue(browser),
            tokenStorageProvider.overrideWith([values](Ref) {
                auto store = std::make_unique<MemorySecureStore>();
                store->values = values;
                return std::make_shared<TokenStorage>(std::move(store));
            }),
        });
    }

    static bool signedIn(ProviderContainer &c)
    {
        const AsyncValue<AuthSnapshot> state = c.read(authStateProvider);
        return state.hasData() && state.value()->isSignedIn();
    }

    // Posts one message into the room as another of its members.
    void postAsOtherMember(ProviderContainer &c, qint64 roomId)
    {
        auto detail = c.listen(roomDetailProvider(roomId), [](const AsyncValue<RoomDetail> &) {});
        QTRY_VERIFY_WITH_TIMEOUT(c.read(roomDetailProvider(roomId)).hasData(), kTimeout);
        const qint64 me = m_server->userId(sato);
        QString email;
        for (const RoomMember &m : c.read(roomDetailProvider(roomId)).value()->members()) {
            if (m.id() != me && m.email())
                email = *m.email();
        }
        QVERIFY(!email.isEmpty());
        auto store = std::make_unique<MemorySecureStore>();
        store->values.insert(TokenStorage::tokenKey, m_server->issueToken(email));
        TokenStorage tokens(std::move(store));
        ApiClient api(settingsFor(*m_server), tokens);
        MobileApiService other(api);
        QCoro::waitFor(other.postMessage(QStringLiteral("acme"), roomId, {},
                                         QStringLiteral("unread for you"), std::nullopt));
    }

    std::unique_ptr<devserver::DevServer> m_server;
};

TAMIRO_TEST_MAIN_CORE(TestCellsDevserver)
#include "test_cells_devserver.moc"
