/*
 * Runs the form that creates a group, from people search and picks to the request itself. Query
 * text passes through the debouncer to search(), whose answer replaces the candidates, while picks
 * are kept apart in m_selected as bare ids. submit() trims and checks the fields, raises m_busy
 * and hands copies to create(), a coroutine that can outlast the screen. It ends by invalidating
 * the room list and navigating, or by setting the error line.
 */
#include "screens/rooms/room_create_screen_state.h"

#include "models/room.h"
#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "screens/debounced_query.h"
#include "services/mobile_api_service.h"

#include <QPointer>
#include <QVariantMap>

namespace tamiro {

namespace {

// Holds the service for as long as the request runs; the signed-in user is not offered.
QCoro::Task<QList<TenantUser>> searchPeople(std::shared_ptr<MobileApiService> api, QString tenant,
                                            QString query)
{
    co_return co_await api->searchTenantUsers(std::move(tenant), std::move(query));
}

} // namespace

RoomCreateScreenState::RoomCreateScreenState(QObject *parent)
    : ScreenState(nullptr, parent)
    , m_candidates(new TenantUserListModel(this))
    , m_search(new DebouncedQuery(defaultSearchDelay, this))
{
    // A failed search is silent: the candidates stay as they were.
    m_search->setSearch<QList<TenantUser>>([this](QString query) { return search(query); },
                                           [this](QList<TenantUser> users) {
                                               m_candidates->setUsers(users, std::nullopt);
                                               // chips() is built from the candidates, so a new
                                               // list can change it although no pick changed.
                                               emit selectionChanged();
                                           });
    connect(m_search, &DebouncedQuery::answered, this, &RoomCreateScreenState::searched);
}

RoomCreateScreenState::RoomCreateScreenState(ProviderContainer *container, QObject *parent)
    : RoomCreateScreenState(parent)
{
    // The container must be set before start(), which would otherwise fall back to the
    // application's own and then refuse a change.
    setContainerObject(container);
    start();
}

RoomCreateScreenState::~RoomCreateScreenState() = default;

void RoomCreateScreenState::onStart()
{
    m_search->searchNow();
}

void RoomCreateScreenState::setSearchDelay(std::chrono::milliseconds delay)
{
    m_search->setDelay(delay);
}

std::optional<QCoro::Task<QList<TenantUser>>> RoomCreateScreenState::search(const QString &query)
{
    // Without a tenant no request is made. With one, a container was present, so api() had one to
    // read from too.
    const std::optional<QString> tenant = this->tenant();
    if (!tenant)
        return std::nullopt;
    return searchPeople(api(), *tenant, query);
}

void RoomCreateScreenState::setQuery(const QString &text)
{
    // Text that arrives before the start is dropped, not kept for later.
    if (isStarted())
        m_search->setQuery(text);
}

void RoomCreateScreenState::setName(const QString &name)
{
    // The cut comes before the comparison: with 120 characters stored, appending one more gives
    // the same text and no signal.
    const QString limited = name.left(nameLimit);
    if (m_name == limited)
        return;
    // canSubmit() is derived, so it is sampled before and after the change: "" to "a" signals, "a"
    // to "ab" does not.
    const bool could = canSubmit();
    m_name = limited;
    emit nameChanged();
    if (could != canSubmit())
        emit canSubmitChanged();
}

void RoomCreateScreenState::setDescription(const QString &description)
{
    const QString limited = description.left(descriptionLimit);
    if (m_description == limited)
        return;
    m_description = limited;
    emit descriptionChanged();
}

bool RoomCreateScreenState::canSubmit() const
{
    return !m_busy && !m_name.trimmed().isEmpty();
}

void RoomCreateScreenState::setSelected(qint64 userId, bool selected)
{
    // Ignoring a repeated tick keeps each id in the list at most once, which is why removeOne() is
    // enough to untick it.
    if (userId <= 0 || selected == m_selected.contains(userId))
        return;
    if (selected)
        m_selected.append(userId);
    else
        m_selected.removeOne(userId);
    emit selectionChanged();
}

QVariantList RoomCreateScreenState::selectedIdsValue() const
{
    QVariantList ids;
    for (qint64 id : m_selected)
        ids.append(id);
    return ids;
}

QVariantList RoomCreateScreenState::chips() const
{
    QVariantList chips;
    // Names come from the listed candidates only: with 7 and 3 picked and 3 and 5 listed, the one
    // chip is for 3.
    for (const TenantUser &user : m_candidates->users()) {
        if (m_selected.contains(user.id()))
            chips.append(QVariantMap{{QStringLiteral("userId"), user.id()},
                                     {QStringLiteral("name"), user.name()}});
    }
    return chips;
}

void RoomCreateScreenState::submit()
{
    const std::optional<QString> tenant = this->tenant();
    if (!tenant || m_busy)
        return;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        setErrorText(QStringLiteral("ルーム名を入力してください"));
        return;
    }
    const QString description = m_description.trimmed();
    std::optional<QString> sent;
    if (!description.isEmpty())
        sent = description;
    // Busy must be raised before create(), which runs at once up to its first suspension and
    // lowers the flag itself when it ends.
    setBusy(true);
    setErrorText(QString());
    create(*tenant, name, sent, m_selected);
}

QCoro::Task<> RoomCreateScreenState::create(QString tenant, QString name,
                                            std::optional<QString> description,
                                            QList<qint64> memberIds)
{
    // The screen and the container may be destroyed during the await, so both are watched through
    // QPointer, while the shared pointer keeps the service alive for the call.
    QPointer<RoomCreateScreenState> self(this);
    QPointer<ProviderContainer> c = container();
    const std::shared_ptr<MobileApiService> service = api();
    std::optional<Room> room;
    std::exception_ptr failure;
    try {
        room = co_await service->createGroup(std::move(tenant), std::move(name),
                                             std::move(description), std::move(memberIds));
    } catch (...) {
        failure = std::current_exception();
    }
    // Done before the check on the screen, so the room list is refreshed even if the user left the
    // page during the request.
    if (room && c)
        c->invalidate(roomsProvider);
    if (!self)
        co_return;
    if (room) {
        // A handler of this signal may delete the screen, so up to the next check only locals are
        // used.
        emit created(room->id());
        if (c)
            c->read(routerProvider)->go(QStringLiteral("/rooms/") + QString::number(room->id()));
        // Going to the new room usually closes this page.
        if (!self)
            co_return;
    } else {
        setErrorText(QStringLiteral("作成に失敗しました: ") + describe(failure));
    }
    // Reached after a failure, and after a success when the page survived the navigation; the form
    // can then be submitted again.
    setBusy(false);
}

void RoomCreateScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit canSubmitChanged();
}

void RoomCreateScreenState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

} // namespace tamiro
