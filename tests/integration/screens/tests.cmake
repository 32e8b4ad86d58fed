# The view-model base every screen derives from, against tamiro-devserver in process.
tamiro_add_test(test_screen_state
  SOURCES ${TAMIRO_TEST_DIR}/test_screen_state.cpp
  LIBS app tamiro_devserver_lib Qt6::Widgets
  LABELS integration screens)
# The message search and the attachment viewer against tamiro-devserver in process.
foreach(_screen_test test_search_screen test_attachment_viewer)
  tamiro_add_test(${_screen_test}
    SOURCES ${TAMIRO_TEST_DIR}/${_screen_test}.cpp
    LIBS app tamiro_devserver_lib Qt6::Widgets Qt6::Pdf
    LABELS integration screens
    TIMEOUT 300)
endforeach()
