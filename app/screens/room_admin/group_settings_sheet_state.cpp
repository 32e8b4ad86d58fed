/*
 * Drives a sheet that edits one room: two listeners copy the room's detail and the signed-in
 * user's id into members and emit changed, so the view reads its properties again. Rights are not
 * stored but worked out from those two on each read. User actions set a busy flag, await the
 * service in a coroutine and clear the flag afterwards; a QPointer taken before the wait tells
 * whether the sheet still exists. A successful save, level or favourite change invalidates the
 * room's detail, so fresh values come back through the listener.
 */
#include "screens/room_admin/group_settings_sheet_state.h"

#include "format/group_roles.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "services/mobile_api_service.h"

#include <QPointer>

namespace tamiro {

GroupSettingsSheetState::GroupSettingsSheetState(QObject *parent)
    : ScreenState(nullptr, parent)
{
}

GroupSettingsSheetState::GroupSettingsSheetState(ProviderContainer *container, qint64 roomId,
                                                 QObject *parent)
    : GroupSettingsSheetState(parent)
{
    // The id comes first: setRoomId ignores calls once the state has started, and onStart listens
    // to the detail of whatever id is set by then.
    setRoomId(roomId);
    setContainerObject(container);
    start();
}

GroupSettingsSheetState::~GroupSettingsSheetState() = default;

void GroupSettingsSheetState::setRoomId(qint64 roomId)
{
    if (isStarted() || m_roomId == roomId)
        return;
    m_roomId = roomId;
    emit roomIdChanged();
}

void GroupSettingsSheetState::onStart()
{
    ProviderContainer &c = *container();
    m_subscriptions.push_back(c.listen(
        roomDetailProvider(m_roomId),
        [this](const AsyncValue<RoomDetail> &detail) {
            if (detail.hasData())
                applyDetail(*detail.value());
        },
        true));
    m_subscriptions.push_back(c.listen(
        signedInUserIdProvider,
        [this](const std::optional<qint64> &userId) {
            m_userId = userId;
            emit changed();
        },
        true));
}

void GroupSettingsSheetState::applyDetail(const RoomDetail &detail)
{
    // Read before m_detail is assigned, since afterwards it would be false every time. The initial
    // texts are taken only once: if the room is renamed from A to B while the sheet is open,
    // initialName stays A, so the inputs keep the value they started with.
    const bool first = !m_detail;
    m_detail = detail;
    const Room room = detail.room();
    if (first) {
        m_initialName = room.name().value_or(QString());
        m_initialDescription = room.description().value_or(QString());
    }
    // A value being changed by the user keeps what they chose until the service answers.
    if (!m_notifyBusy)
        m_notifyLevel = room.notifyLevel().value_or(QStringLiteral("all"));
    if (!m_favoriteBusy)
        m_favorited = room.isFavorite();
    emit changed();
}

QString GroupSettingsSheetState::role() const
{
    // Without a detail the role is empty, which makes canManage and isOwner both false until the
    // first read arrives.
    if (!m_detail)
        return QString();
    return format::roleOf(m_detail->members(), m_userId);
}

bool GroupSettingsSheetState::canManage() const
{
    const QString r = role();
    return r == u"owner" || r == u"admin";
}

bool GroupSettingsSheetState::isOwner() const
{
    return role() == u"owner";
}

QString GroupSettingsSheetState::deleteQuestion() const
{
    QString name;
    if (m_detail) {
        const Room room = m_detail->room();
        name = room.name().value_or(QString());
        // A missing name and an empty one both end up here, and the display name fills the quotes
        // instead.
        if (name.isEmpty())
            name = room.displayName();
    }
    return QStringLiteral("「") + name +
           QStringLiteral(
               "」 を 削除します。\nこの操作は 取り消せません。 メッセージ / 添付ファイル "
               "も 含めて 完全に 失われます。");
}

void GroupSettingsSheetState::invalidateAfterChange()
{
    if (ProviderContainer *c = container()) {
        c->invalidate(roomDetailProvider(m_roomId));
        c->invalidate(roomsProvider);
        c->invalidate(dmListProvider);
    }
}

void GroupSettingsSheetState::setNotifyLevel(const QString &level)
{
    // One change at a time: a second one would take the unconfirmed value as its previous and
    // could roll back to a level the service never accepted.
    if (!isStarted() || m_notifyBusy)
        return;
    const QString previous = m_notifyLevel;
    const qint64 roomId = m_roomId;
    // The runner's task is made outside any coroutine: its arguments are converted to
    // std::function, and GCC 12 mishandles such temporaries inside a co_await expression.
    clearWhenDone(runOptimistic(
                      QStringLiteral("通知レベル変更失敗: "),
                      [this, level] {
                          m_notifyLevel = level;
                          m_notifyBusy = true;
                          emit changed();
                      },
                      [this, previous] {
                          m_notifyLevel = previous;
                          emit changed();
                      },
                      [roomId, level](MobileApiService &api, QString tenant) {
                          return api.updateRoomNotifyLevel(std::move(tenant), roomId, level);
                      },
                      [this](QString stored) {
                          m_notifyLevel = stored;
                          invalidateAfterChange();
                      }),
                  &GroupSettingsSheetState::m_notifyBusy);
}

void GroupSettingsSheetState::toggleFavorite()
{
    // The request carries only the room, not the wanted value, so a second tap during the first
    // could undo it.
    if (!isStarted() || m_favoriteBusy)
        return;
    const bool previous = m_favorited;
    const qint64 roomId = m_roomId;
    clearWhenDone(runOptimistic(
                      QStringLiteral("お気に入り変更失敗: "),
                      [this, previous] {
                          m_favorited = !previous;
                          m_favoriteBusy = true;
                          emit changed();
                      },
                      [this, previous] {
                          m_favorited = previous;
                          emit changed();
                      },
                      [roomId](MobileApiService &api, QString tenant) {
                          return api.toggleRoomFavorite(std::move(tenant), roomId);
                      },
                      [this](std::optional<QDateTime> favoritedAt) {
                          // A time means marked, none means not marked. From false, a tap shows
                          // true at once; if the service then answers with no time, the mark ends
                          // up false again.
                          m_favorited = favoritedAt.has_value();
                          invalidateAfterChange();
                      }),
                  &GroupSettingsSheetState::m_favoriteBusy);
}

// The member pointer lets one coroutine serve both flags. The task is taken by value, so it lives
// in this frame until it finishes; a flag that is already false ends the coroutine without a
// signal.
QCoro::Task<> GroupSettingsSheetState::clearWhenDone(QCoro::Task<bool> task,
                                                     bool GroupSettingsSheetState::*busy)
{
    QPointer<GroupSettingsSheetState> self(this);
    co_await std::move(task);
    if (!self || !(this->*busy))
        co_return;
    this->*busy = false;
    emit changed();
}

void GroupSettingsSheetState::save(const QString &name, const QString &description)
{
    if (!isStarted() || m_saving || m_deleting)
        return;
    if (name.trimmed().isEmpty()) {
        showNotice(QStringLiteral("グループ名は 必須です"), 4000);
        return;
    }
    if (!tenant())
        return;
    m_saving = true;
    emit changed();
    runSave(name.trimmed(), description.trimmed());
}

QCoro::Task<> GroupSettingsSheetState::runSave(QString name, QString description)
{
    QPointer<GroupSettingsSheetState> self(this);
    const qint64 roomId = m_roomId;
    // Made before the co_await: GCC 12 destroys temporaries inside one twice.
    QCoro::Task<bool> save = runAction(
        QStringLiteral("保存失敗: "),
        [roomId, name, description](MobileApiService &api, QString tenant) {
            return api.updateRoom(std::move(tenant), roomId, name, description);
        },
        [this] {
            invalidateAfterChange();
            emit closeRequested(QStringLiteral("グループ設定を 保存しました"), false);
        });
    // The flag is cleared after success and failure alike. The success step emits closeRequested
    // and the view may drop the sheet in answer, so self is tested first.
    co_await std::move(save);
    if (!self)
        co_return;
    m_saving = false;
    emit changed();
}

void GroupSettingsSheetState::deleteGroup()
{
    if (!isStarted() || m_saving || m_deleting)
        return;
    const std::optional<QString> tenant = this->tenant();
    if (!tenant)
        return;
    m_deleting = true;
    emit changed();
    runDelete(*tenant);
}

QCoro::Task<> GroupSettingsSheetState::runDelete(QString tenant)
{
    QPointer<GroupSettingsSheetState> self(this);
    QPointer<ProviderContainer> c = container();
    const std::shared_ptr<MobileApiService> service = api();
    std::exception_ptr failure;
    try {
        co_await service->deleteRoom(std::move(tenant), m_roomId);
    } catch (...) {
        // Only stored here, so the steps below keep one order for both outcomes: the lists, then
        // the check that the sheet exists, then the notice or the close.
        failure = std::current_exception();
    }
    // This comes before the self check because the group is gone even if the sheet was closed
    // during the wait, and the room lists must drop it either way.
    if (!failure && c) {
        c->invalidate(roomsProvider);
        c->invalidate(dmListProvider);
    }
    if (!self)
        co_return;
    if (failure) {
        // Deleting is the owner's alone; whatever the cause, the hint says so.
        showNotice(QStringLiteral("削除失敗: ") + describe(failure) +
                   QStringLiteral(" ( オーナー権限が 必要です )"));
        m_deleting = false;
        emit changed();
        co_return;
    }
    emit closeRequested(QStringLiteral("グループを 削除しました"), true);
    if (c)
        c->read(routerProvider)->go(QStringLiteral("/rooms"));
    // Closing and navigating can each destroy the sheet, so it is tested once more.
    if (!self)
        co_return;
    m_deleting = false;
    emit changed();
}

} // namespace tamiro
