# Toasts, taskbar flashing and the unread indicator (WindowsNotifier), notification taps and
# focus (DesktopNotifier), the dock badge (DockBadge).
list(APPEND TAMIRO_CORE_SOURCES
  services/notifiers/windows_notifier.h services/notifiers/windows_notifier.cpp
  services/notifiers/desktop_notifier.h services/notifiers/desktop_notifier.cpp
  services/notifiers/dock_badge.h services/notifiers/dock_badge.cpp
)
# The process-wide WindowsNotifier over the platform implementations (needs the main window).
list(APPEND TAMIRO_UI_SOURCES services/notifiers/windows_notifier_instance.cpp)
