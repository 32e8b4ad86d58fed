# End-to-end tests: the real programs under Xvfb with a private session bus.
find_library(TAMIRO_XCB_LIB xcb)
find_program(TAMIRO_XVFB_RUN xvfb-run)
find_program(TAMIRO_DBUS_RUN_SESSION dbus-run-session)
if(TAMIRO_XCB_LIB AND TAMIRO_XVFB_RUN AND TAMIRO_DBUS_RUN_SESSION)
  add_executable(tst_e2e_host_single_instance
    ${TAMIRO_TEST_DIR}/tst_host_single_instance.cpp
    ${TAMIRO_TEST_DIR}/x11_support.h
    ${TAMIRO_TEST_DIR}/status_notifier_watcher.h)
  target_link_libraries(tst_e2e_host_single_instance PRIVATE
    tamiro_test_support Qt6::Test Qt6::DBus ${TAMIRO_XCB_LIB})
  add_dependencies(tst_e2e_host_single_instance tamiro)
  add_test(NAME tst_e2e_host_single_instance
    COMMAND ${TAMIRO_XVFB_RUN} -a ${TAMIRO_DBUS_RUN_SESSION} --
            $<TARGET_FILE:tst_e2e_host_single_instance>)
  set_tests_properties(tst_e2e_host_single_instance PROPERTIES
    TIMEOUT 300 LABELS "e2e"
    ENVIRONMENT "QTWEBENGINE_DISABLE_SANDBOX=1")
endif()
