# The desktop shell against the devserver in process: subscriptions, events, refresh, badge and
# the toast decision; and its toasts on a fake notification service on a private session bus.
tamiro_add_test(test_home_shell_devserver
  SOURCES ${TAMIRO_TEST_DIR}/test_home_shell_devserver.cpp ${TAMIRO_TEST_DIR}/shell_fixture.h
  LIBS app tamiro_devserver_lib
  LABELS integration shell
  TIMEOUT 300)
target_include_directories(test_home_shell_devserver PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/devserver)

tamiro_add_test(test_shell_text
  SOURCES ${TAMIRO_TEST_DIR}/test_shell_text.cpp
  LIBS tamiro_core
  LABELS unit shell)

if(NOT WIN32)
  tamiro_add_test(test_shell_toasts_dbus
    SOURCES ${TAMIRO_TEST_DIR}/test_shell_toasts_dbus.cpp ${TAMIRO_TEST_DIR}/shell_fixture.h
            ${CMAKE_SOURCE_DIR}/tests/integration/notifiers/fake_notification_server.h
    LIBS app tamiro_devserver_lib Qt6::DBus
    LABELS integration shell notifiers
    TIMEOUT 300)
  target_include_directories(test_shell_toasts_dbus PRIVATE ${CMAKE_SOURCE_DIR}/app
    ${CMAKE_SOURCE_DIR}/devserver ${CMAKE_SOURCE_DIR}/tests/integration/notifiers)
endif()

# The narrow shell's back button: top-level locations and their parents.
tamiro_add_test(test_narrow_routes
  SOURCES ${TAMIRO_TEST_DIR}/test_narrow_routes.cpp
  LIBS tamiro_core
  LABELS unit shell)

# The one toast per room of a catch-up after a lost connection.
tamiro_add_test(test_toast_summary
  SOURCES ${TAMIRO_TEST_DIR}/test_toast_summary.cpp
  LIBS tamiro_core
  LABELS unit shell)
