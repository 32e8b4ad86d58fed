# The shared formats (times, sizes, attachment kinds, cut texts, badges): pure functions.
tamiro_add_test(test_format SOURCES ${TAMIRO_TEST_DIR}/test_format.cpp
  LIBS tamiro_core LABELS unit format)
# The short "how long ago" of the narrow lists.
tamiro_add_test(test_short_relative_time SOURCES ${TAMIRO_TEST_DIR}/test_short_relative_time.cpp
  LIBS tamiro_core LABELS unit format)
