# Backend access against tamiro-devserver in process (real HTTP on an ephemeral loopback port).
foreach(_t api_client mobile_api auth_flow attachment_fetcher)
  tamiro_add_test(test_${_t}
    SOURCES ${TAMIRO_TEST_DIR}/test_${_t}.cpp ${TAMIRO_TEST_DIR}/backend_fixture.h
    LIBS tamiro_core tamiro_devserver_lib
    LABELS integration services)
endforeach()

# The user's real secure store (skipped without a session bus), and the memory fallback when
# the store cannot be reached.
tamiro_add_test(test_token_storage SOURCES ${TAMIRO_TEST_DIR}/test_token_storage.cpp
  LIBS tamiro_core LABELS integration services keyring)
tamiro_add_test(test_token_storage_fallback
  SOURCES ${TAMIRO_TEST_DIR}/test_token_storage_fallback.cpp
  LIBS tamiro_core LABELS integration services
  ENV "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tamiro-test-bus")

# The real sign-in window process under Xvfb against the devserver's sign-in pages.
tamiro_add_test(test_auth_window
  SOURCES ${TAMIRO_TEST_DIR}/test_auth_window.cpp ${TAMIRO_TEST_DIR}/backend_fixture.h
  LIBS tamiro_core tamiro_devserver_lib
  LABELS integration services xvfb chromium
  TIMEOUT 240
  # Xvfb has no GPU: without this Chromium's renderer waits forever for one.
  ENV "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-background-networking --disable-component-update --no-first-run")
# Tests that start an X server of their own (xvfb-run -a) take turns: two starting at once can
# pick the same display number.
set_tests_properties(test_auth_window PROPERTIES RESOURCE_LOCK xvfb_display)
target_compile_definitions(test_auth_window PRIVATE
  TAMIRO_AUTH_EXECUTABLE="$<TARGET_FILE:tamiro-auth>")
add_dependencies(test_auth_window tamiro-auth)
