# The realtime server's protocol, driven by real QWebSocket clients against a QHttpServer in
# process. Built from the realtime sources alone so it does not wait on the rest of the
# devserver.
set(TAMIRO_DEVSERVER_REALTIME_SOURCES "")
include(${CMAKE_SOURCE_DIR}/devserver/realtime/sources.cmake)
add_library(tamiro_realtime_server_testlib STATIC ${TAMIRO_DEVSERVER_REALTIME_SOURCES})
target_include_directories(tamiro_realtime_server_testlib PUBLIC ${CMAKE_SOURCE_DIR}/devserver)
target_link_libraries(tamiro_realtime_server_testlib PUBLIC
  Qt6::Core Qt6::Network Qt6::WebSockets Qt6::HttpServer)

tamiro_add_test(test_pusher_protocol
  SOURCES ${TAMIRO_TEST_DIR}/test_pusher_protocol.cpp
          ${TAMIRO_TEST_DIR}/pusher_test_client.cpp
          ${TAMIRO_TEST_DIR}/pusher_test_client.h
  LIBS tamiro_realtime_server_testlib
  LABELS integration realtime)
