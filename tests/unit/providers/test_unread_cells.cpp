#include "platform/secure_store.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/service_providers.h"
#include "providers/unread_providers.h"
#include "services/auth_state_notifier.h"
#include "services/token_storage.h"

#include "memory_secure_store.h"
#include "test_main.h"

#include <QCoroSignal>
#include <QJsonArray>

using namespace tamiro;

namespace {

class Gate : public QObject {
    Q_OBJECT
signals:
    void released(const QList<tamiro::Room> &rooms);
};

Gate *g_gate = nullptr;

Room room(qint64 id, const QString &type, qint64 unread)
{
    return Room::fromJson(
        QJsonObject{{"id", id}, {"type", type}, {"unread_count", unread}, {"name", "r"}});
}

Tenant tenant(const QString &code, qint64 unread)
{
    return Tenant::fromJson(QJsonObject{{"code", code}, {"name", code}, {"unread_count", unread}});
}

// The room list as the service would give it, held until the test releases it.
QCoro::Task<QList<Room>> gatedRooms(Ref ref)
{
    const auto code = ref.watch(currentTenantCodeProvider);
    if (!code)
        co_return QList<Room>();
    co_return co_await qCoro(g_gate, &Gate::released);
}

QCoro::Task<QList<Room>> fixedDmList(Ref ref)
{
    if (!ref.watch(currentTenantCodeProvider))
        co_return QList<Room>();
    co_return QList<Room>{room(10, "direct", 1), room(11, "group_dm", 6)};
}

void release(const QList<Room> &rooms)
{
    emit g_gate->released(rooms);
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestUnreadCells : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TokenStorage::memory().clear();
        m_gate = std::make_unique<Gate>();
        g_gate = m_gate.get();
        m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
            tokenStorageProvider.overrideWith([](Ref) {
                return std::make_shared<TokenStorage>(
                    std::make_unique<testing::MemorySecureStore>());
            }),
            roomsProvider.overrideWith(gatedRooms),
            dmListProvider.overrideWith(fixedDmList),
        });
        // Keep the sums alive as the application root does.
        m_total = m_container->listen(totalUnreadProvider, [](qint64) {});
        QTRY_VERIFY(m_container->read(authStateProvider).hasData());
        auth()->setLoggedIn(AppUser::fromJson(QJsonObject{{"id", 1}, {"name", "me"}}),
                            {tenant("a", 5), tenant("b", 3)});
    }
    void cleanup()
    {
        // The service answers whatever is still waiting, as a real one does within its time
        // limits: no fetch is left suspended when the cells go.
        release({});
        m_total.close();
        m_container.reset();
        g_gate = nullptr;
    }

    void otherTenants()
    {
        QCOMPARE(m_container->read(otherTenantsUnreadProvider), 8); // no current tenant
        setTenant("a");
        QCOMPARE(m_container->read(otherTenantsUnreadProvider), 3);
        setTenant("b");
        QCOMPARE(m_container->read(otherTenantsUnreadProvider), 5);
        auth()->clear(); // a 401: signed out, no tenant
        QCOMPARE(m_container->read(otherTenantsUnreadProvider), 0);
        QCOMPARE(m_container->read(totalUnreadProvider), 0);
    }

    void groupAndDmSums()
    {
        setTenant("a");
        release({room(1, "group", 2), room(2, "direct", 4), room(3, "group", 1)});
        QCOMPARE(m_container->read(groupUnreadProvider), 3); // the direct room is not counted
        QCOMPARE(m_container->read(dmUnreadProvider), 7);    // every DM-list room counts
        QCOMPARE(m_container->read(totalUnreadProvider), 3 + 7 + 3);
    }

    void sumKeepsPreviousListWhileFetchingAgain()
    {
        setTenant("a");
        release({room(1, "group", 2)});
        QCOMPARE(m_container->read(groupUnreadProvider), 2);

        m_container->invalidate(roomsProvider);
        QVERIFY(m_container->read(roomsProvider).isReloading());
        QCOMPARE(m_container->read(groupUnreadProvider), 2);

        release({room(1, "group", 9)});
        QCOMPARE(m_container->read(groupUnreadProvider), 9);
    }

    void totalFollowsEveryInput()
    {
        QList<qint64> totals;
        auto sub = m_container->listen(totalUnreadProvider, [&](qint64 v) { totals.append(v); });
        setTenant("a"); // other tenants 3, DM list 7, rooms still loading
        release({room(1, "group", 2)});
        auth()->setLoggedIn(AppUser::fromJson(QJsonObject{{"id", 1}, {"name", "me"}}),
                            {tenant("a", 5), tenant("b", 4)});
        QCOMPARE(m_container->read(totalUnreadProvider), 4 + 7 + 2);
        QCOMPARE(totals.last(), 13);
    }

private:
    std::shared_ptr<AuthStateNotifier> auth() { return authStateProvider.notifier(*m_container); }
    void setTenant(const QString &code)
    {
        currentTenantCodeProvider.controller(*m_container).set(code);
    }

    std::unique_ptr<Gate> m_gate;
    std::unique_ptr<ProviderContainer> m_container;
    Subscription m_total;
};

TAMIRO_TEST_MAIN_CORE(TestUnreadCells)
#include "test_unread_cells.moc"
