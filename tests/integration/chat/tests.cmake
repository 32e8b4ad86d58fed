# The conversation's view-model against tamiro-devserver in process.
foreach(_chat_test test_chat_screen_state test_chat_actions test_typing_watcher)
  tamiro_add_test(${_chat_test}
    SOURCES ${TAMIRO_TEST_DIR}/${_chat_test}.cpp
    LIBS app tamiro_devserver_lib Qt6::Widgets
    LABELS integration chat
    TIMEOUT 300)
  target_include_directories(${_chat_test} PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/services)
endforeach()
# Catching up after a lost connection, against the devserver.
tamiro_add_test(test_chat_catch_up
  SOURCES ${TAMIRO_TEST_DIR}/test_chat_catch_up.cpp
  LIBS app tamiro_devserver_lib Qt6::Widgets
  LABELS integration chat
  TIMEOUT 300)
