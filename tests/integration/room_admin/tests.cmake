# Group creation and a group's administration (settings, webhooks, members) against the
# devserver in process.
tamiro_add_test(test_room_admin
  SOURCES ${TAMIRO_TEST_DIR}/test_room_admin.cpp
  LIBS app tamiro_devserver_lib
  LABELS integration screens
  TIMEOUT 300)
target_include_directories(test_room_admin PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/devserver)
