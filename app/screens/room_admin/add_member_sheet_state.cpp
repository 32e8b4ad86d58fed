/*
 * Finds users of the tenant who are not yet in the room and adds them one by one. Typed text goes
 * through DebouncedQuery, which calls search() and hands the users to the result list. add() marks
 * a user as being added and starts runAdd(), which takes that user out of the results on success.
 * Adds for different users may overlap, so the running ones are kept as a set of ids.
 */
#include "screens/room_admin/add_member_sheet_state.h"

#include "providers/data_providers.h"
#include "providers/provider_container.h"
#include "screens/debounced_query.h"
#include "services/mobile_api_service.h"

#include <QPointer>

namespace tamiro {

namespace {

// Holds the service for as long as the request runs; present members are not offered.
QCoro::Task<QList<TenantUser>> searchOutsiders(std::shared_ptr<MobileApiService> api,
                                               QString tenant, QString query, qint64 roomId)
{
    co_return co_await api->searchTenantUsers(std::move(tenant), std::move(query), roomId);
}

} // namespace

AddMemberSheetState::AddMemberSheetState(QObject *parent)
    : ScreenState(nullptr, parent)
    , m_results(new TenantUserListModel(this))
    , m_search(new DebouncedQuery(defaultSearchDelay, this))
{
    // The first function only passes on the task made by search(), and the second receives the
    // answer to the latest search.
    m_search->setSearch<QList<TenantUser>>(
        [this](QString query) { return search(query); },
        [this](QList<TenantUser> users) { m_results->setUsers(users, std::nullopt); });
    connect(m_search, &DebouncedQuery::answered, this, &AddMemberSheetState::searched);
    connect(m_search, &DebouncedQuery::loadingChanged, this, [this] {
        // A new search clears the error of the last one.
        if (m_search->isLoading())
            setErrorText(QString());
        emit loadingChanged();
    });
    connect(m_search, &DebouncedQuery::failed, this,
            [this](const QString &, const QString &errorText) { setErrorText(errorText); });
}

AddMemberSheetState::AddMemberSheetState(ProviderContainer *container, qint64 roomId,
                                         QObject *parent)
    : AddMemberSheetState(parent)
{
    // The room comes before start(), because setRoomId() ignores calls once the screen has
    // started.
    setRoomId(roomId);
    setContainerObject(container);
    start();
}

AddMemberSheetState::~AddMemberSheetState() = default;

void AddMemberSheetState::setRoomId(qint64 roomId)
{
    // The room is fixed from the start on, so results and adds always concern the same one.
    if (isStarted() || m_roomId == roomId)
        return;
    m_roomId = roomId;
    emit roomIdChanged();
}

void AddMemberSheetState::onStart()
{
    // No text is accepted before the start, so this first search runs with an empty query and
    // fills the list before anything is typed.
    m_search->searchNow();
}

bool AddMemberSheetState::loading() const
{
    return m_search->isLoading();
}

void AddMemberSheetState::setSearchDelay(std::chrono::milliseconds delay)
{
    m_search->setDelay(delay);
}

void AddMemberSheetState::setQuery(const QString &text)
{
    // Text arriving before the start is dropped. Outer spaces are cut, so " ab " searches for
    // "ab".
    if (isStarted())
        m_search->setQuery(text.trimmed());
}

std::optional<QCoro::Task<QList<TenantUser>>> AddMemberSheetState::search(const QString &query)
{
    const std::optional<QString> tenant = this->tenant();
    // Without a tenant no task is returned, so DebouncedQuery runs nothing.
    if (!tenant)
        return std::nullopt;
    return searchOutsiders(api(), *tenant, query, m_roomId);
}

void AddMemberSheetState::add(qint64 userId)
{
    // A second tap on a user whose add is still running is ignored, as is an id of zero or below.
    if (!isStarted() || userId <= 0 || m_adding.contains(userId) || !tenant())
        return;
    QString name;
    // The name is looked up now because a new search may replace the results while the request
    // runs. An unknown id leaves it empty, and runAdd() then shows a general word instead.
    for (const TenantUser &user : m_results->users()) {
        if (user.id() == userId)
            name = user.name();
    }
    // Marked before the request starts, so the row can show its progress at once and a repeated
    // tap is refused.
    m_adding.insert(userId);
    emit addingChanged();
    runAdd(userId, name);
}

QCoro::Task<> AddMemberSheetState::runAdd(qint64 userId, QString name)
{
    QPointer<AddMemberSheetState> self(this);
    const qint64 roomId = m_roomId;
    const QString shownName = name.isEmpty() ? QStringLiteral("ユーザー") : name;
    // Made before the co_await: GCC 12 destroys temporaries inside one twice.
    QCoro::Task<bool> add = runAction(
        QStringLiteral("追加に失敗: "),
        [roomId, userId](MobileApiService &api, QString tenant) {
            return api.addMember(std::move(tenant), roomId, userId);
        },
        [this, userId, roomId, shownName] {
            // Works on the results as they are at success, which may belong to a later search; if
            // the user is not among them, nothing is removed.
            QList<TenantUser> rest = m_results->users();
            rest.removeIf([userId](const TenantUser &user) { return user.id() == userId; });
            m_results->setUsers(rest, std::nullopt);
            // The room's detail holds its member list, so it has to load again to include the new
            // member.
            if (ProviderContainer *c = container())
                c->invalidate(roomDetailProvider(roomId));
            showNotice(shownName + QStringLiteral(" を追加しました"), 2000);
            emit added(userId);
        });
    co_await std::move(add);
    // The sheet may have been closed during the request, and then its members must not be touched.
    if (!self)
        co_return;
    // Done whichever bool the action gave, so a user whose add failed can be tried again.
    m_adding.remove(userId);
    emit addingChanged();
}

QVariantList AddMemberSheetState::addingIdsValue() const
{
    QVariantList ids;
    for (qint64 id : m_adding)
        ids.append(id);
    return ids;
}

void AddMemberSheetState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

} // namespace tamiro
