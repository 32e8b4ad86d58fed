# Window control and the tray (Widgets for the tray menu), part of the UI library.
list(APPEND TAMIRO_UI_SOURCES
  platform/window/window_controller.h platform/window/window_controller.cpp
  platform/window/windows_tray.h platform/window/windows_tray.cpp
  platform/window/frame_incubation_controller.h platform/window/frame_incubation_controller.cpp
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/platform/window)
