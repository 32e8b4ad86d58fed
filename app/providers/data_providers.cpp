/*
 * Supplies the tenant's rooms, tasks, files, pinned messages and settings as asynchronous cells.
 * Each fetch function watches the tenant code and the API, settles without a request when no
 * tenant is set, and otherwise awaits one API call. FutureProvider runs the function and turns its
 * result or exception into the cell's AsyncValue; for the families the key arrives as the second
 * parameter.
 */
#include "providers/data_providers.h"

#include "providers/auth_providers.h"
#include "providers/service_providers.h"
#include "services/mobile_api_service.h"

#include <stdexcept>

namespace tamiro {

namespace {

// Build functions are coroutines: inputs are watched before the first co_await, and the
// service is held by the frame so that it outlives the request.

QCoro::Task<QList<Room>> fetchRooms(Ref ref)
{
    // Both inputs are watched before the tenant check, so a cell that returned early is still
    // built again once a tenant is set.
    const auto tenant = ref.watch(currentTenantCodeProvider);
    const auto api = ref.watch(mobileApiProvider);
    if (!tenant)
        co_return QList<Room>();
    co_return co_await api->fetchRooms(*tenant);
}

QCoro::Task<QList<Room>> fetchDmList(Ref ref)
{
    const auto tenant = ref.watch(currentTenantCodeProvider);
    const auto api = ref.watch(mobileApiProvider);
    if (!tenant)
        co_return QList<Room>();
    co_return co_await api->fetchDmList(*tenant);
}

QCoro::Task<RoomDetail> fetchRoomDetail(Ref ref, qint64 roomId)
{
    const auto tenant = ref.watch(currentTenantCodeProvider);
    const auto api = ref.watch(mobileApiProvider);
    // Thrown inside the coroutine, so it does not escape to the caller of the build: the task
    // stores it, and settle() meets it at its co_await and turns it into the cell's error.
    if (!tenant)
        throw std::logic_error("tenant not selected");
    co_return co_await api->fetchRoom(*tenant, roomId);
}

// The query is taken by value, because a reference could dangle once the coroutine is suspended.
QCoro::Task<QList<ChatTask>> fetchTasks(Ref ref, TaskQuery query)
{
    const auto tenant = ref.watch(currentTenantCodeProvider);
    const auto api = ref.watch(mobileApiProvider);
    if (!tenant)
        co_return QList<ChatTask>();
    co_return co_await api->fetchTasks(*tenant, query.roomId(), query.status());
}

QCoro::Task<QList<MessageAttachment>> fetchRoomFiles(Ref ref, qint64 roomId)
{
    const auto tenant = ref.watch(currentTenantCodeProvider);
    const auto api = ref.watch(mobileApiProvider);
    // The empty list is ordinary data, so the cell reports hasData() and not an error or endless
    // loading.
    if (!tenant)
        co_return QList<MessageAttachment>();
    co_return co_await api->fetchRoomFiles(*tenant, roomId);
}

QCoro::Task<QList<ChatMessage>> fetchPinned(Ref ref, qint64 roomId)
{
    const auto tenant = ref.watch(currentTenantCodeProvider);
    const auto api = ref.watch(mobileApiProvider);
    if (!tenant)
        co_return QList<ChatMessage>();
    // A failed request throws here and leaves through the coroutine; the cell then shows the error
    // while keeping the messages it had.
    co_return co_await api->fetchPinned(*tenant, roomId);
}

QCoro::Task<NotificationSettings> fetchNotificationSettings(Ref ref)
{
    const auto tenant = ref.watch(currentTenantCodeProvider);
    const auto api = ref.watch(mobileApiProvider);
    // These defaults also arrive as data, so the cell alone does not tell a missing tenant from
    // settings that are switched off.
    if (!tenant)
        co_return NotificationSettings();
    co_return co_await api->fetchNotificationSettings(*tenant);
}

} // namespace

// Cells keep a reference to their provider and overrides refer to it by address, so these objects
// must outlive every container.
const FutureProvider<QList<Room>> roomsProvider(QStringLiteral("roomsProvider"),
                                                CellLifetime::AutoDispose, fetchRooms);
const FutureProvider<QList<Room>> dmListProvider(QStringLiteral("dmListProvider"),
                                                 CellLifetime::AutoDispose, fetchDmList);
// The key selects the cell and is handed on: roomDetailProvider(12) runs fetchRoomDetail(ref, 12),
// apart from the cell of room 13.
const ProviderFamily<qint64, FutureProvider<RoomDetail>>
    roomDetailProvider(QStringLiteral("roomDetailProvider"), CellLifetime::AutoDispose,
                       fetchRoomDetail);
const ProviderFamily<TaskQuery, FutureProvider<QList<ChatTask>>>
    taskListProvider(QStringLiteral("taskListProvider"), CellLifetime::AutoDispose, fetchTasks);
const ProviderFamily<qint64, FutureProvider<QList<MessageAttachment>>>
    roomFilesProvider(QStringLiteral("roomFilesProvider"), CellLifetime::AutoDispose,
                      fetchRoomFiles);
const ProviderFamily<qint64, FutureProvider<QList<ChatMessage>>>
    pinnedMessagesProvider(QStringLiteral("pinnedMessagesProvider"), CellLifetime::AutoDispose,
                           fetchPinned);
const FutureProvider<NotificationSettings>
    notificationSettingsProvider(QStringLiteral("notificationSettingsProvider"),
                                 CellLifetime::AutoDispose, fetchNotificationSettings);

} // namespace tamiro
