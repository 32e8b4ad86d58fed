# The shared widgets' view-models against the devserver in process.
tamiro_add_test(test_start_dm_sheet
  SOURCES ${TAMIRO_TEST_DIR}/test_start_dm_sheet.cpp
          ${CMAKE_SOURCE_DIR}/tests/integration/shell/shell_fixture.h
  LIBS app tamiro_devserver_lib
  LABELS integration widgets
  TIMEOUT 300)
target_include_directories(test_start_dm_sheet PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/devserver ${CMAKE_SOURCE_DIR}/tests/integration/shell)
