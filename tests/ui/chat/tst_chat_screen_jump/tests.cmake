# A jump to a message in the conversation screen, against the devserver
# (../tst_chat_screen_jump.cpp). Until the screen tests in the folder above stop defining a
# target of the same name, theirs stands.
if(NOT TARGET tst_ui_chat_screen_jump)
  # A normalised path, so that the generated .moc is found.
  get_filename_component(_jump_source ${TAMIRO_TEST_DIR}/../tst_chat_screen_jump.cpp ABSOLUTE)
  tamiro_add_test(tst_ui_chat_screen_jump
    SOURCES ${_jump_source}
            ${CMAKE_SOURCE_DIR}/tests/ui/app/account_test_support.h
    LIBS app tamiro_devserver_lib QCoro6::Network
    LABELS ui
    TIMEOUT 300)
  target_include_directories(tst_ui_chat_screen_jump PRIVATE
    ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/tests/ui/app)
endif()
