list(APPEND TAMIRO_UI_SOURCES
  widgets/remote_image.h widgets/remote_image.cpp
  widgets/emoji_image.h widgets/emoji_image.cpp
  widgets/cursor_blink_timeout.h widgets/cursor_blink_timeout.cpp
  widgets/avatar_style.h widgets/avatar_style.cpp
)
list(APPEND TAMIRO_UI_QML
  widgets/UserAvatar.qml
  widgets/CaptionButton.qml
  widgets/CaptionButtons.qml
  widgets/WindowsCaptionBar.qml
)
list(APPEND TAMIRO_UI_QML
  widgets/AccountScreenFrame.qml
)
# Dialogs, notices and buttons the screens share.
list(APPEND TAMIRO_UI_QML
  widgets/ActIcon.qml
  widgets/ConfirmDialog.qml
  widgets/DialogButton.qml
  widgets/HeaderAction.qml
  widgets/LabeledField.qml
  widgets/Snackbar.qml
)
# The page of a route: a host that any frame fills from its own table of pages.
list(APPEND TAMIRO_UI_SOURCES
  widgets/route_page_selector.h widgets/route_page_selector.cpp
)
list(APPEND TAMIRO_UI_QML
  widgets/RoutePageHost.qml
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/widgets)
# The start-DM picker.
list(APPEND TAMIRO_UI_SOURCES
  widgets/tenant_user_list_model.h widgets/tenant_user_list_model.cpp
  widgets/start_dm_sheet_state.h widgets/start_dm_sheet_state.cpp
)
list(APPEND TAMIRO_UI_QML
  widgets/StartDmSheet.qml
)
# The left-edge swipe back of narrow layouts, the narrow lists' section header and add button.
list(APPEND TAMIRO_UI_SOURCES
  widgets/swipe_back_area.h widgets/swipe_back_area.cpp
)
list(APPEND TAMIRO_UI_QML
  widgets/SwipeBackOverlay.qml
  widgets/ListSectionHeader.qml
  widgets/FloatingAddButton.qml
  widgets/CountBadge.qml
  widgets/PullToRefreshList.qml
)
# The date and time picker: its range rule is core (tested without QML).
list(APPEND TAMIRO_CORE_SOURCES
  widgets/due_date_range.h widgets/due_date_range.cpp
)
list(APPEND TAMIRO_UI_SOURCES
  widgets/date_time_picker_state.h widgets/date_time_picker_state.cpp
)
list(APPEND TAMIRO_UI_QML
  widgets/DateTimePicker.qml
  widgets/SideListPage.qml
)
