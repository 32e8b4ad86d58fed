tamiro_add_test(test_log SOURCES ${TAMIRO_TEST_DIR}/test_log.cpp LIBS tamiro_core LABELS unit)
