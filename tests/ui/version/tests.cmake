# The version screen and its update dialog offscreen against the devserver. Screenshots land
# in <build>/screenshots/ (version_update, version_up_to_date, update_dialog_0, _50).
tamiro_add_test(tst_ui_version
  SOURCES ${TAMIRO_TEST_DIR}/tst_version_screen.cpp
  LIBS app tamiro_devserver_lib
  LABELS ui version
  TIMEOUT 300)
target_include_directories(tst_ui_version PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/tests/ui/app)
