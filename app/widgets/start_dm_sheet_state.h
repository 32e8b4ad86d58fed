#pragma once

#include "widgets/tenant_user_list_model.h"

#include "providers/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace tamiro {

class DebouncedQuery;
class ProviderContainer;

// The start-DM picker: searches the tenant directory as the user types (debounced), lists the
// people with the signed-in user marked, and opens the direct-message room with the one picked
// (created on the service when needed; oneself gives the memo room).
class StartDmSheetState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(
        QObject *container READ containerObject WRITE setContainerObject NOTIFY containerChanged)
    Q_PROPERTY(TenantUserListModel *users READ users CONSTANT)

public:
    static constexpr std::chrono::milliseconds defaultSearchDelay{350};

    explicit StartDmSheetState(QObject *parent = nullptr);
    // Starts at once (the first search for "") in `container`.
    StartDmSheetState(ProviderContainer *container, QObject *parent = nullptr);
    ~StartDmSheetState() override;

    QObject *containerObject() const;
    void setContainerObject(QObject *container);
    TenantUserListModel *users() const { return m_users; }
    // How long typing must pause before a search (the owner's choice; 350 ms by default).
    void setSearchDelay(std::chrono::milliseconds delay);

    // The query text changed: searches with it as typed once typing pauses.
    Q_INVOKABLE void setQuery(const QString &text);
    // Opens the DM with this user; on success `opened` (the picker closes), on failure
    // `failed` with the snackbar text.
    Q_INVOKABLE void start(qint64 userId);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void opened(qint64 roomId);
    void failed(const QString &text);
    // A search answer replaced the list (tests).
    void searched(const QString &query);

private:
    void begin();
    std::optional<QCoro::Task<QList<TenantUser>>> search(const QString &query);
    QCoro::Task<> doStart(qint64 userId);

    QPointer<ProviderContainer> m_container;
    bool m_started = false;
    TenantUserListModel *m_users;
    DebouncedQuery *m_search;
};

} // namespace tamiro
