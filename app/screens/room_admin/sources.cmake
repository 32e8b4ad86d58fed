# A group's administration, opened from the conversation: its settings and webhooks, its
# members and inviting more.
list(APPEND TAMIRO_UI_SOURCES
  screens/room_admin/group_settings_sheet_state.h screens/room_admin/group_settings_sheet_state.cpp
  screens/room_admin/webhook_section_state.h screens/room_admin/webhook_section_state.cpp
  screens/room_admin/members_sheet_state.h screens/room_admin/members_sheet_state.cpp
  screens/room_admin/add_member_sheet_state.h screens/room_admin/add_member_sheet_state.cpp
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/room_admin)
list(APPEND TAMIRO_UI_QML
  screens/room_admin/AdminSheet.qml
  screens/room_admin/SheetButton.qml
  screens/room_admin/SheetIcon.qml
  screens/room_admin/SheetTextField.qml
  screens/room_admin/RoomAdminSheets.qml
  screens/room_admin/GroupSettingsSheet.qml
  screens/room_admin/WebhookSection.qml
  screens/room_admin/WebhookUrlDialog.qml
  screens/room_admin/MembersSheet.qml
  screens/room_admin/AddMemberSheet.qml
  screens/room_admin/RoleChip.qml
)
list(APPEND TAMIRO_UI_RESOURCES
  assets/icons/add_circle.svg
  assets/icons/at_sign.svg
  assets/icons/check.svg
  assets/icons/copy.svg
  assets/icons/link.svg
  assets/icons/person_add.svg
  assets/icons/save.svg
  assets/icons/star_outline.svg
  assets/icons/webhook.svg
)
