#pragma once

#include "screens/screen_state.h"
#include "widgets/tenant_user_list_model.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace tamiro {

class DebouncedQuery;

// Inviting people to a room: the tenant directory without the room's present members,
// searched as the user types (debounced; only the latest answer is shown, a failed search
// keeps the results and shows its error). Several adds may run at once; an added person
// leaves the results and the room's detail is read again.
class AddMemberSheetState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Set before start.
    Q_PROPERTY(qint64 roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(TenantUserListModel *results READ results CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The failure's text of the latest search, "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The user ids being added now.
    Q_PROPERTY(QVariantList addingIds READ addingIdsValue NOTIFY addingChanged)

public:
    static constexpr std::chrono::milliseconds defaultSearchDelay{250};

    explicit AddMemberSheetState(QObject *parent = nullptr);
    // Starts at once (the first search, for "") in `container`.
    AddMemberSheetState(ProviderContainer *container, qint64 roomId, QObject *parent = nullptr);
    ~AddMemberSheetState() override;

    qint64 roomId() const { return m_roomId; }
    void setRoomId(qint64 roomId);
    TenantUserListModel *results() const { return m_results; }
    bool loading() const;
    QString errorText() const { return m_errorText; }
    void setSearchDelay(std::chrono::milliseconds delay);

    // The query changed: searches with it, trimmed, once typing pauses.
    Q_INVOKABLE void setQuery(const QString &text);
    // Adds the person (an unreadable id, 0, does nothing).
    Q_INVOKABLE void add(qint64 userId);

signals:
    void roomIdChanged();
    void loadingChanged();
    void errorTextChanged();
    void addingChanged();
    // A search answer replaced the results (tests).
    void searched(const QString &query);
    // The person is now a member of the room.
    void added(qint64 userId);

protected:
    void onStart() override;

private:
    std::optional<QCoro::Task<QList<TenantUser>>> search(const QString &query);
    QCoro::Task<> runAdd(qint64 userId, QString name);
    QVariantList addingIdsValue() const;
    void setErrorText(const QString &text);

    qint64 m_roomId = 0;
    TenantUserListModel *m_results;
    DebouncedQuery *m_search;
    QString m_errorText;
    QSet<qint64> m_adding;
};

} // namespace tamiro
