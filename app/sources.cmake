# The module's entry point, start-up sequence and root.
list(APPEND TAMIRO_UI_SOURCES
  app_entry.h main.cpp
  tamiro_app.h tamiro_app.cpp
)
list(APPEND TAMIRO_UI_QML
  TamiroApp.qml
  UnknownLocationPage.qml
)
list(APPEND TAMIRO_UI_RESOURCES
  assets/images/tamiro.svg
  assets/icon/app_icon.ico
  assets/icons/login.svg
  assets/icons/logout.svg
  assets/icons/building.svg
  assets/icons/chevron_right.svg
  assets/icons/forum.svg
)

list(APPEND TAMIRO_UI_SOURCES
  root_controller.h root_controller.cpp
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR})
