# Toasts, activation, the launcher count and the notifier rules against a fake desktop
# notification service on a private session bus (the test starts its own dbus-daemon).
if(NOT WIN32)
  tamiro_add_test(test_notifiers_dbus
    SOURCES ${TAMIRO_TEST_DIR}/test_notifiers_dbus.cpp
            ${TAMIRO_TEST_DIR}/fake_notification_server.h
    LIBS tamiro_core Qt6::DBus
    LABELS integration notifiers)
endif()
