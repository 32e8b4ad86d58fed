# Rules every QML file of the application keeps, checked on the sources.
tamiro_add_test(test_qml_rules
  SOURCES ${TAMIRO_TEST_DIR}/test_qml_rules.cpp
  LIBS Qt6::Core
  LABELS unit
  ENV "TAMIRO_QML_SOURCE_DIR=${CMAKE_SOURCE_DIR}/app")
