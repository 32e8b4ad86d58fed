list(APPEND TAMIRO_CORE_SOURCES
  models/json_read_error.h models/json_read_error.cpp
  models/parse.h models/parse.cpp
  models/json_fields.h
  models/json_reader.h models/json_reader.cpp
  models/record_source.h
  models/app_user.h models/app_user.cpp
  models/tenant.h models/tenant.cpp
  models/app_version_info.h models/app_version_info.cpp
  models/app_versions.h models/app_versions.cpp
  models/room_user.h models/room_user.cpp
  models/room.h models/room.cpp
  models/room_member.h models/room_member.cpp
  models/room_detail.h models/room_detail.cpp
  models/message_user.h models/message_user.cpp
  models/quoted_message.h models/quoted_message.cpp
  models/message_attachment.h models/message_attachment.cpp
  models/link_preview.h models/link_preview.cpp
  models/reaction_summary.h models/reaction_summary.cpp
  models/poll_option.h models/poll_option.cpp
  models/poll.h models/poll.cpp
  models/chat_message.h models/chat_message.cpp
  models/pin_change.h models/pin_change.cpp
  models/message_page.h models/message_page.cpp
  models/read_receipt.h models/read_receipt.cpp
  models/task_user.h models/task_user.cpp
  models/chat_task.h models/chat_task.cpp
  models/tenant_user.h models/tenant_user.cpp
  models/task_query.h
  models/message_search_hit.h models/message_search_hit.cpp
  models/message_search_results.h models/message_search_results.cpp
  models/webhook.h models/webhook.cpp
  models/notification_settings.h models/notification_settings.cpp
)
