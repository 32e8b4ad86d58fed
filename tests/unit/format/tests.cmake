# The shared formats (times, sizes, attachment kinds, cut texts, badges): pure functions.
tamiro_add_test(test_format SOURCES ${TAMIRO_TEST_DIR}/test_format.cpp
  LIBS tamiro_core LABELS unit format)
