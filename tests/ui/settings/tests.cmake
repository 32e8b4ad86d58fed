# The notification settings page offscreen against the devserver. Screenshots land in
# <build>/screenshots/ (settings.png, settings_dnd.png).
tamiro_add_test(tst_ui_settings
  SOURCES ${TAMIRO_TEST_DIR}/tst_settings_screen.cpp
  LIBS app tamiro_devserver_lib
  LABELS ui settings
  TIMEOUT 300)
target_include_directories(tst_ui_settings PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/tests/ui/app)
