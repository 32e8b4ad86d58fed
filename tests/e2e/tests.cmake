# End-to-end tests: the real programs under Xvfb.
find_library(TAMIRO_XCB_LIB xcb)
find_library(TAMIRO_XCB_XTEST_LIB xcb-xtest)
find_program(TAMIRO_XVFB_RUN xvfb-run)
find_program(TAMIRO_DBUS_RUN_SESSION dbus-run-session)
if(TAMIRO_XCB_LIB AND TAMIRO_XCB_XTEST_LIB AND TAMIRO_XVFB_RUN AND TAMIRO_DBUS_RUN_SESSION)
  # One instance per session, with a private session bus (a fake StatusNotifierWatcher gives
  # it a tray).
  add_executable(tst_e2e_host_single_instance
    ${TAMIRO_TEST_DIR}/tst_host_single_instance.cpp
    ${TAMIRO_TEST_DIR}/x11_support.h
    ${TAMIRO_TEST_DIR}/status_notifier_watcher.h)
  target_link_libraries(tst_e2e_host_single_instance PRIVATE
    tamiro_test_support Qt6::Test Qt6::Gui Qt6::DBus ${TAMIRO_XCB_LIB} ${TAMIRO_XCB_XTEST_LIB})
  add_dependencies(tst_e2e_host_single_instance tamiro)
  add_test(NAME tst_e2e_host_single_instance
    COMMAND ${TAMIRO_XVFB_RUN} -a ${TAMIRO_DBUS_RUN_SESSION} --
            $<TARGET_FILE:tst_e2e_host_single_instance>)
  set_tests_properties(tst_e2e_host_single_instance PROPERTIES
    TIMEOUT 300 LABELS "e2e;chromium" RESOURCE_LOCK xvfb_display
    ENVIRONMENT "QTWEBENGINE_DISABLE_SANDBOX=1")

  # Sign in through the real window, pick a tenant, reach the rooms: tamiro-devserver and
  # tamiro as separate processes on a screen large enough for the whole window.
  add_executable(tst_e2e_sign_in_to_rooms
    ${TAMIRO_TEST_DIR}/tst_sign_in_to_rooms.cpp
    ${TAMIRO_TEST_DIR}/e2e_session.h
    ${TAMIRO_TEST_DIR}/x11_support.h)
  target_link_libraries(tst_e2e_sign_in_to_rooms PRIVATE
    tamiro_test_support Qt6::Test Qt6::Gui ${TAMIRO_XCB_LIB} ${TAMIRO_XCB_XTEST_LIB})
  add_dependencies(tst_e2e_sign_in_to_rooms tamiro tamiro-auth tamiro-devserver)
  add_test(NAME tst_e2e_sign_in_to_rooms
    COMMAND ${TAMIRO_XVFB_RUN} -a -s "-screen 0 1600x1000x24"
            $<TARGET_FILE:tst_e2e_sign_in_to_rooms>)
  set_tests_properties(tst_e2e_sign_in_to_rooms PROPERTIES
    TIMEOUT 420 LABELS "e2e;chromium" RESOURCE_LOCK xvfb_display)

  # A whole session (sign-in, a message, a webhook) with every log kept: no token, code,
  # verifier or webhook token in any of them.
  add_executable(tst_e2e_no_secret_in_logs
    ${TAMIRO_TEST_DIR}/tst_no_secret_in_logs.cpp
    ${TAMIRO_TEST_DIR}/e2e_session.h
    ${TAMIRO_TEST_DIR}/x11_support.h)
  target_link_libraries(tst_e2e_no_secret_in_logs PRIVATE
    tamiro_test_support Qt6::Test Qt6::Gui Qt6::Network ${TAMIRO_XCB_LIB} ${TAMIRO_XCB_XTEST_LIB})
  add_dependencies(tst_e2e_no_secret_in_logs tamiro tamiro-auth tamiro-devserver)
  add_test(NAME tst_e2e_no_secret_in_logs
    COMMAND ${TAMIRO_XVFB_RUN} -a -s "-screen 0 1600x1000x24"
            $<TARGET_FILE:tst_e2e_no_secret_in_logs>)
  set_tests_properties(tst_e2e_no_secret_in_logs PROPERTIES
    TIMEOUT 420 LABELS "e2e;chromium" RESOURCE_LOCK xvfb_display)
endif()
