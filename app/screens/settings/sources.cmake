# "/settings": the notification switches and the do-not-disturb row.
list(APPEND TAMIRO_UI_SOURCES
  screens/settings/notification_settings_screen_state.h
  screens/settings/notification_settings_screen_state.cpp
  screens/settings/dnd_tile_state.h screens/settings/dnd_tile_state.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/settings/NotificationSettingsScreen.qml
  screens/settings/SettingSwitchRow.qml
  screens/settings/DndTile.qml
  screens/settings/DndChoiceSheet.qml
  screens/settings/VersionFooter.qml
)
list(APPEND TAMIRO_UI_RESOURCES
  assets/icons/bedtime.svg
  assets/icons/bedtime_outline.svg
  assets/icons/notifications_active.svg
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/settings)
