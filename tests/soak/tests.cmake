# The soak of catching up after lost connections: the devserver killed and restarted, the
# client's socket cut by a proxy, while another member writes. About a minute in the suite;
# TAMIRO_SOAK_ROUNDS=<kills> runs a longer form by hand.
tamiro_add_test(test_catch_up_soak
  SOURCES ${TAMIRO_TEST_DIR}/test_catch_up_soak.cpp ${TAMIRO_TEST_DIR}/cutting_proxy.h
  LIBS app Qt6::Widgets
  LABELS soak
  TIMEOUT 600)
add_dependencies(test_catch_up_soak tamiro-devserver)
# Alone: its waits are for a server process of its own, which a second test beside it (under
# the sanitizers, several times slower) can starve past them.
set_tests_properties(test_catch_up_soak PROPERTIES RUN_SERIAL TRUE)
