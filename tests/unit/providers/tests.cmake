tamiro_add_test(test_provider_container
  SOURCES ${TAMIRO_TEST_DIR}/test_provider_container.cpp
  LIBS tamiro_core
  LABELS unit)
