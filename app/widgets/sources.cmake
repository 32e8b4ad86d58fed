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
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/widgets)
