#pragma once

// The fetching cells: per-tenant data from the tenant service. Each watches the current
// tenant code and the API, so a change of tenant fetches them again; all are auto-disposed
// (families: one cell per key while a screen shows it). A fetch that fails leaves the cell in
// error, with the previous data if there was any; nothing retries by itself.
//
// Who invalidates what:
//   room marked read, realtime event in a shell, rooms screen opens  -> rooms, DM list
//   rooms screen refresh / retry, group created                       -> rooms
//   DM list opens or is refreshed, direct message started             -> DM list
//   group settings: notify level, name/description, favourite         -> roomDetail(id), rooms, DM
//   list group deleted, room left                                          -> rooms, DM list member
//   added, add-member sheet closed                             -> roomDetail(id) tasks refreshed,
//   task toggled or created                          -> taskList(query) notification setting
//   toggled                                      -> notificationSettings
// e.g. container.invalidate(roomsProvider); container.invalidate(roomDetailProvider(roomId));

#include "models/chat_message.h"
#include "models/chat_task.h"
#include "models/message_attachment.h"
#include "models/notification_settings.h"
#include "models/room.h"
#include "models/room_detail.h"
#include "models/task_query.h"
#include "providers/future_provider.h"
#include "providers/provider_family.h"

#include <QList>

namespace tamiro {

// The room list of the current tenant; empty without a tenant.
extern const FutureProvider<QList<Room>> roomsProvider;
// The DM list of the current tenant; empty without a tenant.
extern const FutureProvider<QList<Room>> dmListProvider;
// One room's details; without a tenant an error "tenant not selected".
extern const ProviderFamily<qint64, FutureProvider<RoomDetail>> roomDetailProvider;
// One room's tasks with one status; empty without a tenant.
extern const ProviderFamily<TaskQuery, FutureProvider<QList<ChatTask>>> taskListProvider;
// One room's files; empty without a tenant.
extern const ProviderFamily<qint64, FutureProvider<QList<MessageAttachment>>> roomFilesProvider;
// One room's pinned messages; empty without a tenant.
extern const ProviderFamily<qint64, FutureProvider<QList<ChatMessage>>> pinnedMessagesProvider;
// The notification settings of the current tenant; all off without a tenant.
extern const FutureProvider<NotificationSettings> notificationSettingsProvider;

} // namespace tamiro
