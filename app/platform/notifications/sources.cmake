# Seams of the notification surfaces (toasts, taskbar attention, unread indicator) and their
# platform implementations.
list(APPEND TAMIRO_CORE_SOURCES
  platform/notifications/notification_payload.h
  platform/notifications/toast_presenter.h
  platform/notifications/taskbar_attention.h
  platform/notifications/unread_indicator.h
  platform/notifications/toast_launch_arguments.h
  platform/notifications/toast_launch_arguments.cpp
)
if(WIN32)
  # Toasts (C++/WinRT), FlashWindowEx and the taskbar overlay; they need the main window.
  list(APPEND TAMIRO_UI_SOURCES
    platform/notifications/windows/toast_presenter_windows.h
    platform/notifications/windows/toast_presenter_windows.cpp
    platform/notifications/windows/taskbar_windows.h
    platform/notifications/windows/taskbar_windows.cpp
  )
  list(APPEND TAMIRO_UI_LIBS WindowsApp ole32 user32)
else()
  # The desktop notification service and the launcher count over the session bus.
  list(APPEND TAMIRO_CORE_SOURCES
    platform/notifications/linux/dbus_toast_presenter.h
    platform/notifications/linux/dbus_toast_presenter.cpp
    platform/notifications/linux/launcher_unread_indicator.h
    platform/notifications/linux/launcher_unread_indicator.cpp
  )
  list(APPEND TAMIRO_CORE_LIBS Qt6::DBus)
  # The window system's attention request needs the main window (Qt Gui).
  list(APPEND TAMIRO_UI_SOURCES
    platform/notifications/linux/window_attention.h
    platform/notifications/linux/window_attention.cpp
  )
endif()
