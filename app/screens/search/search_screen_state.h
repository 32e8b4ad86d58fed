#pragma once

#include "providers/state_provider.h"
#include "screens/screen_state.h"
#include "screens/search/search_hit_list_model.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace tamiro {

class DebouncedQuery;
class MessageSearchResults;

// What was typed into the message search last, so that coming back to the search (after
// opening a hit, or from the sidebar) shows the same query again.
extern const StateProvider<QString> lastSearchQueryProvider;

// The tenant-wide message search: searches once typing pauses, with the trimmed text; a text
// shorter than two characters empties the list without asking the service. Only the answer to
// the latest search is shown; a failed search is silent and keeps the list. Opening a hit goes
// to its room at that message.
class SearchScreenState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SearchHitListModel *results READ results CONSTANT)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ isSearching NOTIFY searchingChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY queryChanged)

public:
    static constexpr std::chrono::milliseconds defaultSearchDelay{400};

    explicit SearchScreenState(QObject *parent = nullptr);
    // Starts at once in `container`.
    SearchScreenState(ProviderContainer *container, QObject *parent = nullptr);
    ~SearchScreenState() override;

    SearchHitListModel *results() const { return m_results; }
    QString query() const { return m_query; }
    bool isSearching() const;
    QString emptyText() const;
    void setSearchDelay(std::chrono::milliseconds delay);

    // The text of the input changed (as typed).
    Q_INVOKABLE void setQuery(const QString &text);
    // Opens the hit of a row in its room; a hit without a room does nothing.
    Q_INVOKABLE void open(int row);

signals:
    void queryChanged();
    void searchingChanged();
    // An answer replaced the list (tests).
    void searched(const QString &query);

protected:
    // Takes over the query typed last and, when it can be searched, searches it at once.
    void onStart() override;

private:
    std::optional<QCoro::Task<MessageSearchResults>> search(const QString &typed);

    SearchHitListModel *m_results;
    DebouncedQuery *m_search;
    QString m_query;
};

} // namespace tamiro
