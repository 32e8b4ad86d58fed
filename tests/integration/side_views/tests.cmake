# A room's side views (tasks, pinned messages, files) against the devserver in process.
tamiro_add_test(test_side_views
  SOURCES ${TAMIRO_TEST_DIR}/test_side_views.cpp
  LIBS app tamiro_devserver_lib
  LABELS integration screens
  TIMEOUT 300)
target_include_directories(test_side_views PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/devserver)
