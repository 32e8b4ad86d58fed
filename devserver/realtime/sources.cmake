# The realtime server (Pusher Channels protocol v7); included by the devserver's CMakeLists.txt
# and by the realtime protocol tests.
list(APPEND TAMIRO_DEVSERVER_REALTIME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pusher_protocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pusher_protocol.h
  ${CMAKE_CURRENT_LIST_DIR}/pusher_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pusher_server.h)
