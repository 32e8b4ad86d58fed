# The view-model base every screen derives from, against tamiro-devserver in process.
tamiro_add_test(test_screen_state
  SOURCES ${TAMIRO_TEST_DIR}/test_screen_state.cpp
  LIBS app tamiro_devserver_lib Qt6::Widgets
  LABELS integration screens)
