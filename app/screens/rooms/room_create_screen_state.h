#pragma once

#include "screens/screen_state.h"
#include "widgets/tenant_user_list_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace tamiro {

class DebouncedQuery;

// "/rooms/new": a new group with a name, an optional description and members picked from the
// tenant directory. The candidates follow the search text (debounced; only the latest answer
// is shown, a failed search keeps the list); the picked ids keep the order in which they were
// picked, also when a later search no longer lists them. A created group replaces this page
// with its conversation; a refusal stays on the form as the error line, with nothing lost.
class RoomCreateScreenState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TenantUserListModel *candidates READ candidates CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    // The picked user ids, in the order picked.
    Q_PROPERTY(QVariantList selectedIds READ selectedIdsValue NOTIFY selectionChanged)
    // [{userId, name}] for the listed candidates that are picked, in list order.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY selectionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // Not busy and a name that is more than white space.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)

public:
    static constexpr std::chrono::milliseconds defaultSearchDelay{350};
    static constexpr int nameLimit = 120;
    static constexpr int descriptionLimit = 1000;

    explicit RoomCreateScreenState(QObject *parent = nullptr);
    // Starts at once (the first search, for "") in `container`.
    RoomCreateScreenState(ProviderContainer *container, QObject *parent = nullptr);
    ~RoomCreateScreenState() override;

    TenantUserListModel *candidates() const { return m_candidates; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    QList<qint64> selectedIds() const { return m_selected; }
    QVariantList chips() const;
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    bool canSubmit() const;
    void setSearchDelay(std::chrono::milliseconds delay);

    // The search text changed: searches with it as typed once typing pauses.
    Q_INVOKABLE void setQuery(const QString &text);
    // Ticks or unticks a candidate; a re-picked id goes to the end of the order.
    Q_INVOKABLE void setSelected(qint64 userId, bool selected);
    // Creates the group (an empty name only sets the error line).
    Q_INVOKABLE void submit();

signals:
    void nameChanged();
    void descriptionChanged();
    void selectionChanged();
    void busyChanged();
    void errorTextChanged();
    void canSubmitChanged();
    // The group exists; the page moves to its conversation.
    void created(qint64 roomId);
    // A search answer replaced the candidates (tests).
    void searched(const QString &query);

protected:
    void onStart() override;

private:
    std::optional<QCoro::Task<QList<TenantUser>>> search(const QString &query);
    QCoro::Task<> create(QString tenant, QString name, std::optional<QString> description,
                         QList<qint64> memberIds);
    QVariantList selectedIdsValue() const;
    void setBusy(bool busy);
    void setErrorText(const QString &text);

    TenantUserListModel *m_candidates;
    DebouncedQuery *m_search;
    QString m_name;
    QString m_description;
    QList<qint64> m_selected;
    bool m_busy = false;
    QString m_errorText;
};

} // namespace tamiro
