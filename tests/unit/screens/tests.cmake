# Pieces the screens share.
tamiro_add_test(test_debounced_query SOURCES ${TAMIRO_TEST_DIR}/test_debounced_query.cpp
  LIBS tamiro_core LABELS unit screens)
