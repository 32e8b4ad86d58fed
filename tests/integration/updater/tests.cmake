# The self-update against the devserver's installer, with a recording installer launcher.
tamiro_add_test(test_windows_auto_updater
  SOURCES ${TAMIRO_TEST_DIR}/test_windows_auto_updater.cpp
  LIBS tamiro_core tamiro_devserver_lib
  LABELS integration updater)
