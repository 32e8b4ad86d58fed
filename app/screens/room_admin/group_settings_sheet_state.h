#pragma once

#include "models/room_detail.h"
#include "providers/provider_container.h"
#include "screens/screen_state.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tamiro {

// The settings of one group, for the sheet the conversation opens. It follows the room's
// detail cell and the signed-in user, so what the user may do (by their role in the room)
// and the values shown stay current. The notification level and the favourite mark show a
// new value at once and come back when the service refuses it; saving and deleting close the
// sheet (`closeRequested`) with the notice that follows them.
class GroupSettingsSheetState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Set before start.
    Q_PROPERTY(qint64 roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // What the name and description inputs start with (the room's values when first read).
    Q_PROPERTY(QString initialName READ initialName NOTIFY changed)
    Q_PROPERTY(QString initialDescription READ initialDescription NOTIFY changed)
    // Owners and admins edit the group and its webhooks; only the owner deletes it.
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    // "all", "mention" or "none".
    Q_PROPERTY(QString notifyLevel READ notifyLevel NOTIFY changed)
    Q_PROPERTY(bool favorited READ favorited NOTIFY changed)
    Q_PROPERTY(bool notifyBusy READ notifyBusy NOTIFY changed)
    Q_PROPERTY(bool favoriteBusy READ favoriteBusy NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
    // The body of the delete confirmation.
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY changed)

public:
    explicit GroupSettingsSheetState(QObject *parent = nullptr);
    // Starts at once in `container`.
    GroupSettingsSheetState(ProviderContainer *container, qint64 roomId, QObject *parent = nullptr);
    ~GroupSettingsSheetState() override;

    qint64 roomId() const { return m_roomId; }
    void setRoomId(qint64 roomId);
    bool loaded() const { return m_detail.has_value(); }
    QString initialName() const { return m_initialName; }
    QString initialDescription() const { return m_initialDescription; }
    QString role() const;
    bool canManage() const;
    bool isOwner() const;
    QString notifyLevel() const { return m_notifyLevel; }
    bool favorited() const { return m_favorited; }
    bool notifyBusy() const { return m_notifyBusy; }
    bool favoriteBusy() const { return m_favoriteBusy; }
    bool saving() const { return m_saving; }
    bool deleting() const { return m_deleting; }
    QString deleteQuestion() const;

    Q_INVOKABLE void setNotifyLevel(const QString &level);
    Q_INVOKABLE void toggleFavorite();
    // Saves the trimmed name and description (a blank name is refused with a notice).
    Q_INVOKABLE void save(const QString &name, const QString &description);
    // Deletes the group (the view has asked first); on success the app goes to "/rooms".
    Q_INVOKABLE void deleteGroup();

signals:
    void roomIdChanged();
    void changed();
    // The sheet closes and `notice` follows; `leavesRoom` when the conversation goes too.
    void closeRequested(const QString &notice, bool leavesRoom);

protected:
    void onStart() override;

private:
    void applyDetail(const RoomDetail &detail);
    void invalidateAfterChange();
    // Clears the busy flag once the action has finished (if the sheet is still there).
    QCoro::Task<> clearWhenDone(QCoro::Task<bool> task, bool GroupSettingsSheetState::*busy);
    QCoro::Task<> runSave(QString name, QString description);
    QCoro::Task<> runDelete(QString tenant);

    qint64 m_roomId = 0;
    std::optional<RoomDetail> m_detail;
    std::optional<qint64> m_userId;
    QString m_initialName;
    QString m_initialDescription;
    QString m_notifyLevel = QStringLiteral("all");
    bool m_favorited = false;
    bool m_notifyBusy = false;
    bool m_favoriteBusy = false;
    bool m_saving = false;
    bool m_deleting = false;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tamiro
