# The conversation's views, loaded from the real QML module offscreen. Screenshots land in
# <build>/screenshots/.
tamiro_add_test(tst_ui_chat_views
  SOURCES ${TAMIRO_TEST_DIR}/tst_chat_views.cpp ${TAMIRO_TEST_DIR}/chat_fixture.h
  LIBS app
  LABELS ui
  TIMEOUT 300)
target_include_directories(tst_ui_chat_views PRIVATE
  ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/tests/ui/app)

# The screen against the devserver, in three processes (see the test's note).
foreach(_part 1 2 3)
  if(_part EQUAL 1)
    set(_name tst_ui_chat_screen)
  elseif(_part EQUAL 2)
    set(_name tst_ui_chat_screen_send)
  else()
    set(_name tst_ui_chat_screen_jump)
  endif()
  tamiro_add_test(${_name}
    SOURCES ${TAMIRO_TEST_DIR}/tst_chat_screen.cpp
            ${CMAKE_SOURCE_DIR}/tests/ui/app/account_test_support.h
    LIBS app tamiro_devserver_lib QCoro6::Network
    LABELS ui
    TIMEOUT 300)
  target_include_directories(${_name} PRIVATE
    ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/tests/ui/app)
  target_compile_definitions(${_name} PRIVATE TAMIRO_CHAT_SCREEN_PART=${_part})
endforeach()
