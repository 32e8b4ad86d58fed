# The official JavaScript Pusher client (pusher-js, installed by scripts/bootstrap.sh with npm)
# against the real tamiro-devserver executable. Skipped when node_modules is missing.
find_program(TAMIRO_NODE_EXECUTABLE NAMES node nodejs)
if(NOT TAMIRO_NODE_EXECUTABLE)
  message(STATUS "node not found: the JavaScript Pusher client tests are not registered")
elseif(NOT TARGET tamiro-devserver)
  message(STATUS "no tamiro-devserver target: the JavaScript Pusher client tests are not registered")
else()
  add_test(NAME js_pusher_client
    COMMAND ${TAMIRO_NODE_EXECUTABLE} --test-reporter=tap ${TAMIRO_TEST_DIR}/pusher_client.test.js
    WORKING_DIRECTORY ${TAMIRO_TEST_DIR})
  set_tests_properties(js_pusher_client PROPERTIES
    SKIP_RETURN_CODE 77
    TIMEOUT 180
    LABELS "integration;realtime;js;core"
    ENVIRONMENT "TAMIRO_DEVSERVER=$<TARGET_FILE:tamiro-devserver>;TAMIRO_REALTIME_APP_KEY=${TAMIRO_REALTIME_APP_KEY}")
endif()
