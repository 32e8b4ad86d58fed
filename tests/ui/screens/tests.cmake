# The message search and the attachment viewer, real QML offscreen against the devserver.
# Screenshots land in <build>/screenshots/.
tamiro_add_test(tst_ui_search_viewer
  SOURCES ${TAMIRO_TEST_DIR}/tst_search_viewer_ui.cpp
  LIBS app tamiro_devserver_lib
  LABELS ui
  TIMEOUT 300)
target_include_directories(tst_ui_search_viewer PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/tests/ui/app ${CMAKE_SOURCE_DIR}/tests/integration/shell)
