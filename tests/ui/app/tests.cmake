# UI tests: the real QML of the app module, loaded offscreen. Screenshots land in
# <build>/screenshots/.
tamiro_add_test(tst_ui_widgets
  SOURCES ${TAMIRO_TEST_DIR}/tst_widgets.cpp ${TAMIRO_TEST_DIR}/qml_test_support.h
  LIBS app
  LABELS ui)
target_include_directories(tst_ui_widgets PRIVATE ${CMAKE_SOURCE_DIR}/app)

tamiro_add_test(tst_ui_account_screens
  SOURCES ${TAMIRO_TEST_DIR}/tst_account_screens.cpp ${TAMIRO_TEST_DIR}/qml_test_support.h
          ${TAMIRO_TEST_DIR}/account_test_support.h
  LIBS app tamiro_devserver_lib QCoro6::Network
  LABELS ui
  TIMEOUT 300)
target_include_directories(tst_ui_account_screens PRIVATE ${CMAKE_SOURCE_DIR}/app)

tamiro_add_test(tst_ui_root
  SOURCES ${TAMIRO_TEST_DIR}/tst_root.cpp ${TAMIRO_TEST_DIR}/qml_test_support.h
          ${TAMIRO_TEST_DIR}/account_test_support.h
  LIBS app tamiro_devserver_lib QCoro6::Network
  LABELS ui
  TIMEOUT 300)
target_include_directories(tst_ui_root PRIVATE ${CMAKE_SOURCE_DIR}/app)

# The remote picture item against the devserver: token, painting, failures, a dying item.
tamiro_add_test(tst_ui_remote_image
  SOURCES ${TAMIRO_TEST_DIR}/tst_remote_image.cpp ${TAMIRO_TEST_DIR}/qml_test_support.h
  LIBS app tamiro_devserver_lib QCoro6::Network
  LABELS ui
  TIMEOUT 120)
target_include_directories(tst_ui_remote_image PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/devserver)

# Page hosting: the selector over a real router, and the host loaded offscreen.
tamiro_add_test(tst_ui_route_page_host
  SOURCES ${TAMIRO_TEST_DIR}/tst_route_page_host.cpp ${TAMIRO_TEST_DIR}/qml_test_support.h
  LIBS app
  LABELS ui)
target_include_directories(tst_ui_route_page_host PRIVATE ${CMAKE_SOURCE_DIR}/app)
