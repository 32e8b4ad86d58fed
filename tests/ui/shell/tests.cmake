# The desktop shell's QML offscreen against the devserver. Screenshots land in
# <build>/screenshots/ (shell_desktop.png is the whole shell on the demo tenant).
tamiro_add_test(tst_ui_shell
  SOURCES ${TAMIRO_TEST_DIR}/tst_shell_ui.cpp
  LIBS app tamiro_devserver_lib
  LABELS ui shell
  TIMEOUT 300)
target_include_directories(tst_ui_shell PRIVATE ${CMAKE_SOURCE_DIR}/app
  ${CMAKE_SOURCE_DIR}/tests/ui/app ${CMAKE_SOURCE_DIR}/tests/integration/shell)

# The narrow layout offscreen against the devserver. Screenshots at 420 x 800 land in
# <build>/screenshots/narrow_*.png.
tamiro_add_test(tst_ui_narrow_shell
  SOURCES ${TAMIRO_TEST_DIR}/tst_narrow_shell.cpp
  LIBS app tamiro_devserver_lib
  LABELS ui shell
  TIMEOUT 300)
target_include_directories(tst_ui_narrow_shell PRIVATE ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/devserver
  ${CMAKE_SOURCE_DIR}/tests/ui/app ${CMAKE_SOURCE_DIR}/tests/integration/shell)

# The signed-in shell offscreen draws no frame while nothing happens (welcome page, room open).
tamiro_add_test(tst_ui_idle_frames
  SOURCES ${TAMIRO_TEST_DIR}/tst_idle_frames.cpp
  LIBS app tamiro_devserver_lib
  LABELS ui shell
  TIMEOUT 120)
target_include_directories(tst_ui_idle_frames PRIVATE ${CMAKE_SOURCE_DIR}/app ${CMAKE_SOURCE_DIR}/devserver
  ${CMAKE_SOURCE_DIR}/tests/ui/app ${CMAKE_SOURCE_DIR}/tests/integration/shell)
