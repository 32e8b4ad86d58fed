tamiro_add_test(test_process_heap SOURCES ${TAMIRO_TEST_DIR}/test_process_heap.cpp
  LIBS tamiro_core LABELS unit)
