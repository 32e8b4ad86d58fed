tamiro_add_test(test_provider_container
  SOURCES ${TAMIRO_TEST_DIR}/test_provider_container.cpp
  LIBS tamiro_core
  LABELS unit)

# The unread sums over the sign-in state and the lists (lists replaced by fixed answers).
tamiro_add_test(test_unread_cells
  SOURCES ${TAMIRO_TEST_DIR}/test_unread_cells.cpp
  LIBS tamiro_core
  LABELS unit)

# Whether an update is offered, from the sign-in state and the running version.
tamiro_add_test(test_version_cells
  SOURCES ${TAMIRO_TEST_DIR}/test_version_cells.cpp
  LIBS tamiro_core
  LABELS unit)
