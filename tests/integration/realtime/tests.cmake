tamiro_add_test(test_realtime_connection
  SOURCES ${TAMIRO_TEST_DIR}/test_realtime_connection.cpp ${TAMIRO_TEST_DIR}/realtime_test_client.h
  LIBS tamiro_core tamiro_devserver_lib LABELS integration realtime)
tamiro_add_test(test_realtime_presence
  SOURCES ${TAMIRO_TEST_DIR}/test_realtime_presence.cpp ${TAMIRO_TEST_DIR}/realtime_test_client.h
  LIBS tamiro_core tamiro_devserver_lib LABELS integration realtime)
tamiro_add_test(test_presence_providers
  SOURCES ${TAMIRO_TEST_DIR}/test_presence_providers.cpp ${TAMIRO_TEST_DIR}/realtime_test_client.h
  LIBS tamiro_core tamiro_devserver_lib LABELS integration realtime)
tamiro_add_test(test_realtime_resume
  SOURCES ${TAMIRO_TEST_DIR}/test_realtime_resume.cpp ${TAMIRO_TEST_DIR}/realtime_test_client.h
  LIBS tamiro_core tamiro_devserver_lib LABELS integration realtime)
tamiro_add_test(test_web_socket
  SOURCES ${TAMIRO_TEST_DIR}/test_web_socket.cpp
  LIBS tamiro_core LABELS integration realtime)
