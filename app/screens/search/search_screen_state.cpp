/*
 * Drives the message search and remembers its text across visits. setQuery() stores the text in
 * the container's lastSearchQueryProvider and passes it to the debouncer, which calls search() and
 * puts the answer into the result rows. onStart() reads the stored text back and searches at once,
 * and open() navigates to a chosen hit.
 */
#include "screens/search/search_screen_state.h"

#include "providers/provider_container.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "screens/debounced_query.h"
#include "screens/search/search_hit_text.h"
#include "services/mobile_api_service.h"

namespace tamiro {

const StateProvider<QString> lastSearchQueryProvider(QStringLiteral("lastSearchQueryProvider"),
                                                     QString());

namespace {

// Holds the service for as long as the request runs.
QCoro::Task<MessageSearchResults> searchMessages(std::shared_ptr<MobileApiService> api,
                                                 QString tenant, QString query)
{
    co_return co_await api->search(std::move(tenant), std::move(query));
}

} // namespace

SearchScreenState::SearchScreenState(QObject *parent)
    : ScreenState(nullptr, parent)
    , m_results(new SearchHitListModel(this))
    , m_search(new DebouncedQuery(defaultSearchDelay, this))
{
    // Failures are silent: the list stays as it was.
    m_search->setSearch<MessageSearchResults>(
        [this](QString typed) { return search(typed); },
        [this](MessageSearchResults answer) { m_results->setHits(answer.hits()); });
    connect(m_search, &DebouncedQuery::answered, this, &SearchScreenState::searched);
    connect(m_search, &DebouncedQuery::loadingChanged, this, &SearchScreenState::searchingChanged);
}

SearchScreenState::SearchScreenState(ProviderContainer *container, QObject *parent)
    : SearchScreenState(parent)
{
    setContainerObject(container);
    start();
}

SearchScreenState::~SearchScreenState() = default;

bool SearchScreenState::isSearching() const
{
    return m_search->isLoading();
}

QString SearchScreenState::emptyText() const
{
    return searchEmptyText(m_query);
}

void SearchScreenState::setSearchDelay(std::chrono::milliseconds delay)
{
    m_search->setDelay(delay);
}

void SearchScreenState::onStart()
{
    const QString last = container()->read(lastSearchQueryProvider);
    // With nothing remembered, no search is made and the list starts empty.
    if (last.isEmpty())
        return;
    m_query = last;
    emit queryChanged();
    // The debouncer must have the text before searchNow(), which takes no text of its own.
    m_search->setQuery(last);
    m_search->searchNow();
}

void SearchScreenState::setQuery(const QString &text)
{
    // Besides skipping repeats, this guards the container dereference below: a started screen had
    // a container.
    if (!isStarted() || text == m_query)
        return;
    m_query = text;
    emit queryChanged();
    // The text is stored as typed, even when empty, so clearing the field also makes the next
    // visit start blank.
    lastSearchQueryProvider.controller(*container()).set(text);
    m_search->setQuery(text);
}

std::optional<QCoro::Task<MessageSearchResults>> SearchScreenState::search(const QString &typed)
{
    // Only the request uses the trimmed text: " a " has three characters typed but one left, so it
    // clears the list instead of searching.
    const QString query = typed.trimmed();
    if (query.size() < kMinSearchLength) {
        // Nothing to search: an answer still on its way for a longer text must not fill the
        // list again.
        m_search->cancel();
        m_results->setHits({});
        return std::nullopt;
    }
    const std::optional<QString> tenant = this->tenant();
    // Unlike a short text, a missing tenant leaves the present rows in place.
    if (!tenant)
        return std::nullopt;
    return searchMessages(api(), *tenant, query);
}

void SearchScreenState::open(int row)
{
    const std::optional<MessageSearchHit> hit = m_results->hit(row);
    if (!hit || !container())
        return;
    const std::optional<QString> location = searchHitLocation(*hit);
    // A hit without a room or message id has no location, so opening it does nothing.
    if (location)
        container()->read(routerProvider)->go(*location);
}

} // namespace tamiro
