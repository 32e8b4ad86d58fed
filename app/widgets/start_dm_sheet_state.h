#pragma once

#include "widgets/tenant_user_list_model.h"

#include "screens/screen_state.h"

#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace tamiro {

class DebouncedQuery;
class ProviderContainer;

// The start-DM picker: searches the tenant directory as the user types (debounced; only the
// answer to the latest search is shown), lists the people with the signed-in user marked, and
// opens the direct-message room with the one picked (created on the service when needed;
// oneself gives the memo room). A failed start is a notice.
//
// The base is named with its namespace: qmltyperegistrar (Qt 6.4) does not resolve an
// unqualified base class, and without the base in the type information the compiled QML
// cannot assign the state that SidebarState.createStartDmState() returns.
class StartDmSheetState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TenantUserListModel *users READ users CONSTANT)

public:
    static constexpr std::chrono::milliseconds defaultSearchDelay{350};

    explicit StartDmSheetState(QObject *parent = nullptr);
    // Starts at once (the first search for "") in `container`.
    StartDmSheetState(ProviderContainer *container, QObject *parent = nullptr);
    ~StartDmSheetState() override;
    // A picker in a shell's container, searching with the shell's delay (owned by the caller,
    // through QML's ownership when handed to QML).
    static StartDmSheetState *forShell(ProviderContainer *container);

    TenantUserListModel *users() const { return m_users; }
    // How long typing must pause before a search (the owner's choice; 350 ms by default).
    void setSearchDelay(std::chrono::milliseconds delay);

    // The query text changed: searches with it as typed once typing pauses.
    Q_INVOKABLE void setQuery(const QString &text);
    // Opens the DM with this user; on success `opened` (the picker closes), on failure a
    // notice.
    Q_INVOKABLE void startDm(qint64 userId);

signals:
    void opened(qint64 roomId);
    // A search answer replaced the list (tests).
    void searched(const QString &query);

protected:
    // The first search, for "".
    void onStart() override;

private:
    std::optional<QCoro::Task<QList<TenantUser>>> search(const QString &query);

    TenantUserListModel *m_users;
    DebouncedQuery *m_search;
};

} // namespace tamiro
