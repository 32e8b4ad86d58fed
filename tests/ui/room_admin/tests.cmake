# Group creation and the conversation's administration panels, loaded from the real QML
# module offscreen against the devserver. Screenshots land in <build>/screenshots/.
tamiro_add_test(tst_ui_room_admin
  SOURCES ${TAMIRO_TEST_DIR}/tst_room_admin_ui.cpp
  LIBS app tamiro_devserver_lib
  LABELS ui
  TIMEOUT 300)
target_include_directories(tst_ui_room_admin PRIVATE
  ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/devserver ${CMAKE_SOURCE_DIR}/tests/ui/app)
