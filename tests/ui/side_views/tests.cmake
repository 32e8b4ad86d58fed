# A room's side views (tasks, pinned messages, files) loaded from the real QML module offscreen
# against the devserver. Screenshots land in <build>/screenshots/.
tamiro_add_test(tst_ui_side_views
  SOURCES ${TAMIRO_TEST_DIR}/tst_side_views_ui.cpp
  LIBS app tamiro_devserver_lib
  LABELS ui
  TIMEOUT 300)
target_include_directories(tst_ui_side_views PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/devserver ${CMAKE_SOURCE_DIR}/tests/ui/app)
