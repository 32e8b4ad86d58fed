# The cells against tamiro-devserver in process: restore, lists, unread sums, tenant switch,
# sign-out, 401 and the router's redirects on the real sign-in state.
tamiro_add_test(test_cells_devserver
  SOURCES ${TAMIRO_TEST_DIR}/test_cells_devserver.cpp
  LIBS tamiro_core tamiro_devserver_lib
  LABELS integration providers)
target_include_directories(test_cells_devserver PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/services)
