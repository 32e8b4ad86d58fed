# The conversation's views, loaded from the real QML module offscreen. Screenshots land in
# <build>/screenshots/.
tamiro_add_test(tst_ui_chat_views
  SOURCES ${TAMIRO_TEST_DIR}/tst_chat_views.cpp
  LIBS app
  LABELS ui
  TIMEOUT 300)
target_include_directories(tst_ui_chat_views PRIVATE
  ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/tests/ui/app)

# The screen against the devserver: every case in one process, as room switches are.
tamiro_add_test(tst_ui_chat_screen
  SOURCES ${TAMIRO_TEST_DIR}/tst_chat_screen.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/app/account_test_support.h
  LIBS app tamiro_devserver_lib QCoro6::Network
  LABELS ui
  TIMEOUT 300)
target_include_directories(tst_ui_chat_screen PRIVATE
  ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/tests/ui/app)

# Jumps to a message (several pages back, the oldest loaded row) against the devserver.
tamiro_add_test(tst_ui_chat_screen_jump
  SOURCES ${TAMIRO_TEST_DIR}/tst_chat_screen_jump.cpp
          ${CMAKE_SOURCE_DIR}/tests/ui/app/account_test_support.h
  LIBS app tamiro_devserver_lib QCoro6::Network
  LABELS ui
  TIMEOUT 300)
target_include_directories(tst_ui_chat_screen_jump PRIVATE
  ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/tests/ui/app)
