list(APPEND TAMIRO_UI_SOURCES
  widgets/rounded_image.h widgets/rounded_image.cpp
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
  widgets/Snackbar.qml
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
