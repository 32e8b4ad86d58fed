# "/version": the comparison the screen shows (core) and the screen with its update dialog.
list(APPEND TAMIRO_CORE_SOURCES
  screens/version/version_status.h screens/version/version_status.cpp
)
list(APPEND TAMIRO_UI_SOURCES
  screens/version/version_check_screen_state.h screens/version/version_check_screen_state.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/version/VersionCheckScreen.qml
  screens/version/UpdateDialog.qml
  screens/version/VersionRow.qml
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/version)
list(APPEND TAMIRO_UI_RESOURCES
  assets/icons/refresh.svg
)
