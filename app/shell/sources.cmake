# The signed-in shells: the toast decision and the small readers (core, no QML), the shell and
# sidebar view-models and their QML.
list(APPEND TAMIRO_CORE_SOURCES
  shell/shell_text.h shell/shell_text.cpp
  shell/toast_decision.h shell/toast_decision.cpp
  shell/home_shell_options.h shell/home_shell_options.cpp
  shell/account_summary.h shell/account_summary.cpp
  shell/narrow/narrow_routes.h shell/narrow/narrow_routes.cpp
)
list(APPEND TAMIRO_UI_SOURCES
  shell/shell_session_state.h shell/shell_session_state.cpp
  shell/connection_banner_state.h shell/connection_banner_state.cpp
  shell/sidebar_room_list_model.h shell/sidebar_room_list_model.cpp
  shell/sidebar_state.h shell/sidebar_state.cpp
  shell/narrow/narrow_shell_state.h shell/narrow/narrow_shell_state.cpp
)
list(APPEND TAMIRO_UI_QML
  shell/AdaptiveHomeShell.qml
  shell/HomeShellDesktop.qml
  shell/ShellPage.qml
  shell/Sidebar.qml
  shell/SidebarTenantTile.qml
  shell/SidebarSectionHeader.qml
  shell/SidebarVersionFooter.qml
  shell/RoomRowBase.qml
  shell/GroupListReorderable.qml
  shell/DmRow.qml
  shell/LinkRow.qml
  shell/SidebarUserTile.qml
  shell/sidebar_palette.js
  shell/narrow/HomeShell.qml
  shell/narrow/NarrowAppBar.qml
  shell/narrow/AccountMenu.qml
  shell/narrow/BottomNavigation.qml
  shell/narrow/NavDestination.qml
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/shell ${CMAKE_CURRENT_SOURCE_DIR}/shell/narrow)
list(APPEND TAMIRO_UI_RESOURCES
  assets/icon/unread_overlay.ico
  assets/images/tamiro_on_dark.svg
  assets/icons/search.svg
  assets/icons/tag.svg
  assets/icons/mail.svg
  assets/icons/add.svg
  assets/icons/notifications.svg
  assets/icons/notifications_off.svg
  assets/icons/update.svg
  assets/icons/swap.svg
  assets/icons/drag_indicator.svg
  assets/icons/star.svg
  assets/images/tamiro_logo.svg
  assets/icons/account_circle.svg
  assets/icons/settings.svg
)
