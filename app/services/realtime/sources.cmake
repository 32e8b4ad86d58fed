# The realtime client, presence/away/typing and idle detection, and their cells.
list(APPEND TAMIRO_CORE_SOURCES
  services/realtime/realtime_event.h services/realtime/realtime_event.cpp
  services/realtime/realtime_frames.h services/realtime/realtime_frames.cpp
  services/realtime/realtime_connect_signal.h
  services/realtime/web_socket_protocol.h services/realtime/web_socket_protocol.cpp
  services/realtime/web_socket.h services/realtime/web_socket.cpp
  services/realtime/reconnect_backoff.h services/realtime/reconnect_backoff.cpp
  services/realtime/realtime_service.h services/realtime/realtime_service.cpp
  services/realtime/room_lease.h services/realtime/room_lease.cpp
  services/realtime/chat_event.h services/realtime/chat_event.cpp
  services/realtime/realtime_presence.cpp
  services/realtime/presence_set_notifier.h
  services/realtime/idle_lifecycle_source.h services/realtime/idle_lifecycle_source.cpp
  services/realtime/idle_detector.h services/realtime/idle_detector.cpp
  services/realtime/idle_presence_reporter.h services/realtime/idle_presence_reporter.cpp
  providers/presence_providers.h providers/presence_providers.cpp
)
# Needs Qt Gui (the main window), so it lives in the application module.
list(APPEND TAMIRO_UI_SOURCES
  services/realtime/idle_window_watcher.h services/realtime/idle_window_watcher.cpp
)
