# The devserver's own integration tests: REST surface, sign-in flow, access checks, storage and
# the broadcasts after changes, all against an in-process server on an ephemeral port.
foreach(_t rest auth broadcast storage access)
  tamiro_add_test(test_devserver_${_t}
    SOURCES ${TAMIRO_TEST_DIR}/test_devserver_${_t}.cpp ${TAMIRO_TEST_DIR}/devserver_test_client.h
    LIBS tamiro_devserver_lib Qt6::Network Qt6::WebSockets
    LABELS integration devserver
    TIMEOUT 300)
endforeach()
# The webhook log check runs the executable itself, as a developer would.
target_compile_definitions(test_devserver_access PRIVATE
  TAMIRO_DEVSERVER_EXECUTABLE="$<TARGET_FILE:tamiro-devserver>")
add_dependencies(test_devserver_access tamiro-devserver)
