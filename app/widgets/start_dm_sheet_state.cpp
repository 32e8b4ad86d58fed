/*
 * Runs the people search and the opening of a direct chat for a sheet. Typed text goes to a
 * DebouncedQuery, which calls search() for the request and hands the answer to the user list
 * model; starting the sheet runs a first search. startDm() asks the service for the room, then
 * refreshes the DM list, announces the room and navigates to it. Both requests work within a
 * tenant.
 */
#include "widgets/start_dm_sheet_state.h"

#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "routing/router_provider.h"
#include "screens/debounced_query.h"
#include "services/mobile_api_service.h"
#include "shell/home_shell_options.h"

namespace tamiro {

namespace {

// Holds the service for as long as the request runs. The signed-in user is listed too:
// picking oneself opens the memo room.
QCoro::Task<QList<TenantUser>> searchPeople(std::shared_ptr<MobileApiService> api, QString tenant,
                                            QString query)
{
    // The arguments are taken by value because the coroutine outlives the call that made it;
    // references could dangle while it waits.
    co_return co_await api->searchTenantUsers(std::move(tenant), std::move(query), std::nullopt,
                                              true);
}

} // namespace

StartDmSheetState::StartDmSheetState(QObject *parent)
    : ScreenState(nullptr, parent)
    , m_users(new TenantUserListModel(this))
    , m_search(new DebouncedQuery(defaultSearchDelay, this))
{
    // Failures are silent: the list stays as it was.
    m_search->setSearch<QList<TenantUser>>(
        [this](QString query) { return search(query); },
        [this](QList<TenantUser> users) {
            // The signed-in user's id goes along with the answer, or nothing when there is no
            // container to read it from.
            m_users->setUsers(users, container() ? container()->read(signedInUserIdProvider)
                                                 : std::nullopt);
        });
    connect(m_search, &DebouncedQuery::answered, this, &StartDmSheetState::searched);
}

StartDmSheetState::StartDmSheetState(ProviderContainer *container, QObject *parent)
    : StartDmSheetState(parent)
{
    setContainerObject(container);
    start();
}

StartDmSheetState::~StartDmSheetState() = default;

StartDmSheetState *StartDmSheetState::forShell(ProviderContainer *container)
{
    auto *state = new StartDmSheetState(container);
    // The constructor has already started the state, so this delay applies from here on, not to
    // that start.
    if (container)
        state->setSearchDelay(container->read(homeShellOptionsProvider).userSearchDebounce);
    return state;
}

void StartDmSheetState::setSearchDelay(std::chrono::milliseconds delay)
{
    m_search->setDelay(delay);
}

void StartDmSheetState::onStart()
{
    m_search->searchNow();
}

void StartDmSheetState::setQuery(const QString &text)
{
    // Text that arrives before the start is dropped, not kept for later.
    if (isStarted())
        m_search->setQuery(text);
}

std::optional<QCoro::Task<QList<TenantUser>>> StartDmSheetState::search(const QString &query)
{
    const std::optional<QString> tenant = this->tenant();
    // Without a tenant there is nobody to search among, so no request is made.
    if (!tenant)
        return std::nullopt;
    return searchPeople(api(), *tenant, query);
}

void StartDmSheetState::startDm(qint64 userId)
{
    runAction(
        QStringLiteral("DM開始に失敗しました: "),
        [userId](MobileApiService &api, QString tenant) {
            return api.startDirectDm(std::move(tenant), userId);
        },
        [this](Room room) {
            // Looked up when the answer arrives, not when the request was sent, as the container
            // may have gone in between.
            ProviderContainer *c = container();
            if (!c)
                return;
            // The list is marked outdated before the move, so it can be read anew with the room in
            // it.
            c->invalidate(dmListProvider);
            emit opened(room.id());
            // Room 42 leads to /rooms/42. This line uses locals alone, so it does not depend on
            // what handlers of opened() did to the sheet.
            c->read(routerProvider)->go(QStringLiteral("/rooms/") + QString::number(room.id()));
        });
}

} // namespace tamiro
