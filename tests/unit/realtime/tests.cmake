tamiro_add_test(test_realtime_frames
  SOURCES ${TAMIRO_TEST_DIR}/test_realtime_frames.cpp
  LIBS tamiro_core LABELS unit realtime)
tamiro_add_test(test_realtime_dispatch
  SOURCES ${TAMIRO_TEST_DIR}/test_realtime_dispatch.cpp
  LIBS tamiro_core LABELS unit realtime)
tamiro_add_test(test_idle_detector
  SOURCES ${TAMIRO_TEST_DIR}/test_idle_detector.cpp
  LIBS tamiro_core LABELS unit realtime)
# The watcher belongs to the application module (it needs Qt Gui); built here from its source.
tamiro_add_test(test_idle_window_watcher
  SOURCES ${TAMIRO_TEST_DIR}/test_idle_window_watcher.cpp
          ${CMAKE_SOURCE_DIR}/app/services/realtime/idle_window_watcher.cpp
          ${CMAKE_SOURCE_DIR}/app/services/realtime/idle_window_watcher.h
  LIBS tamiro_core Qt6::Gui Qt6::Widgets LABELS unit realtime)
tamiro_add_test(test_chat_events
  SOURCES ${TAMIRO_TEST_DIR}/test_chat_events.cpp
  LIBS tamiro_core LABELS unit realtime)
tamiro_add_test(test_reconnect_backoff
  SOURCES ${TAMIRO_TEST_DIR}/test_reconnect_backoff.cpp
  LIBS tamiro_core LABELS unit realtime)
tamiro_add_test(test_web_socket_protocol
  SOURCES ${TAMIRO_TEST_DIR}/test_web_socket_protocol.cpp
  LIBS tamiro_core LABELS unit realtime)
