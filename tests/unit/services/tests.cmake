tamiro_add_test(test_pkce SOURCES ${TAMIRO_TEST_DIR}/test_pkce.cpp LIBS tamiro_core LABELS unit)
tamiro_add_test(test_api_error SOURCES ${TAMIRO_TEST_DIR}/test_api_error.cpp LIBS tamiro_core
  LABELS unit)
tamiro_add_test(test_push_service SOURCES ${TAMIRO_TEST_DIR}/test_push_service.cpp
  LIBS tamiro_core LABELS unit)
# The self-update's launcher script: its text and the bytes of its file.
tamiro_add_test(test_launcher_script SOURCES ${TAMIRO_TEST_DIR}/test_launcher_script.cpp
  LIBS tamiro_core LABELS unit updater)
tamiro_add_test(test_signal_wait SOURCES ${TAMIRO_TEST_DIR}/test_signal_wait.cpp LIBS tamiro_core
  LABELS unit)
