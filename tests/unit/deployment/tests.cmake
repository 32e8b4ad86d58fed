# Deployment settings: which origins a run may be pointed at from the environment.
tamiro_add_test(test_deployment_settings
  SOURCES ${TAMIRO_TEST_DIR}/test_deployment_settings.cpp
  LIBS tamiro_core LABELS unit)
