tamiro_add_test(test_router
  SOURCES ${TAMIRO_TEST_DIR}/test_router.cpp
  LIBS tamiro_core
  LABELS unit)
