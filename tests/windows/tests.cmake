# The Windows code, checked on this machine with mingw-w64: every unit of the Windows seams is
# compiled with -fsyntax-only against this machine's Qt headers and mingw-w64's Win32 headers
# (one test per unit), and the executable's resources are compiled with windres and read back.
find_program(TAMIRO_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
find_program(TAMIRO_WINDRES x86_64-w64-mingw32-windres)
if(NOT TAMIRO_MINGW_CXX OR NOT TAMIRO_WINDRES)
  message(STATUS "windows-compile tests off: need g++-mingw-w64-x86-64-posix")
  return()
endif()

# Include folders of the Qt and QCoro modules these units use, as the Linux packages lay them
# out. The Linux mkspec is left out: nothing here may depend on it.
set(_tamiro_win_qt_dirs "")
foreach(_target Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::WebSockets Qt6::Qml
                Qt6::QmlIntegration Qt6::Quick QCoro6::Core QCoro6::Network QCoro6::WebSockets
                QCoro6::Qml)
  if(TARGET ${_target})
    get_target_property(_dirs ${_target} INTERFACE_INCLUDE_DIRECTORIES)
    list(APPEND _tamiro_win_qt_dirs ${_dirs})
  endif()
endforeach()
list(REMOVE_DUPLICATES _tamiro_win_qt_dirs)
list(FILTER _tamiro_win_qt_dirs EXCLUDE REGEX "mkspecs")
list(FILTER _tamiro_win_qt_dirs EXCLUDE REGEX "^/usr/include/?$")

# The shim: headers that live directly in /usr/include here (which mingw must not see whole)
# get a folder of their own.
set(_tamiro_win_shim ${CMAKE_BINARY_DIR}/windows-shim)
file(MAKE_DIRECTORY ${_tamiro_win_shim})
find_path(TAMIRO_QTKEYCHAIN_INCLUDE qt6keychain/keychain.h)
if(TAMIRO_QTKEYCHAIN_INCLUDE AND NOT EXISTS ${_tamiro_win_shim}/qt6keychain)
  file(CREATE_LINK ${TAMIRO_QTKEYCHAIN_INCLUDE}/qt6keychain ${_tamiro_win_shim}/qt6keychain
       SYMBOLIC)
endif()

set(_tamiro_win_flags
  -std=c++20 -fcoroutines -fsyntax-only -Wall -Wextra -Werror
  -DUNICODE -D_UNICODE -DQT_NO_DEBUG
  -I${CMAKE_SOURCE_DIR}/app -I${CMAKE_SOURCE_DIR}/host -I${CMAKE_SOURCE_DIR}/app/platform/window
  -I${CMAKE_BINARY_DIR}/generated -isystem ${_tamiro_win_shim})
foreach(_dir IN LISTS _tamiro_win_qt_dirs)
  list(APPEND _tamiro_win_flags -isystem ${_dir})
endforeach()

# The units: the platform's Windows implementations (headers too: each must stand alone), the
# host's, the updater's installer hand-over, and the shared units with Windows branches.
# Not here: platform/notifications/windows/toast_presenter_windows.cpp, written against the
# C++/WinRT projection (winrt/Windows.UI.Notifications.h), which mingw-w64 does not ship; its
# Qt-only part, the launch arguments, is platform/notifications/toast_launch_arguments.cpp,
# built and tested everywhere.
set(_tamiro_windows_units
  app/platform/windows/stack_frames_windows.cpp
  app/platform/windows/windows_installer_launcher.cpp
  app/platform/notifications/windows/taskbar_windows.h
  app/platform/notifications/windows/taskbar_windows.cpp
  app/platform/notifications/windows/toast_presenter_windows.h
  app/platform/window/windows_tray.cpp
  app/services/updater/windows_auto_updater.cpp
  app/services/notifiers/windows_notifier.cpp
  app/services/notifiers/windows_notifier_instance.cpp
  app/platform/sign_in_browser.cpp
  app/platform/keychain_secure_store.cpp
  app/screens/attachment/attachment_cache.cpp
  host/windows/single_instance_windows.cpp
  host/main.cpp)
foreach(_unit IN LISTS _tamiro_windows_units)
  if(_unit MATCHES "\\.h$")
    # A header on its own, as the first thing a unit includes.
    set(_input -include ${CMAKE_SOURCE_DIR}/${_unit} -x c++ /dev/null)
  else()
    set(_input ${CMAKE_SOURCE_DIR}/${_unit})
  endif()
  add_test(NAME "windows_compile:${_unit}"
    COMMAND ${TAMIRO_MINGW_CXX} ${_tamiro_win_flags} ${_input})
  set_tests_properties("windows_compile:${_unit}" PROPERTIES
    LABELS "windows-compile" TIMEOUT 120)
endforeach()

# tamiro.exe's version block, manifest and icon, compiled as the Windows build does and read
# back out of the object.
tamiro_add_test(tst_windows_resources
  SOURCES ${TAMIRO_TEST_DIR}/tst_windows_resources.cpp
  LABELS windows-compile)
target_compile_definitions(tst_windows_resources PRIVATE
  TAMIRO_WINDRES="${TAMIRO_WINDRES}"
  TAMIRO_WINDOWS_RC="${TAMIRO_WINDOWS_RC}"
  TAMIRO_PROJECT_VERSION="${PROJECT_VERSION}"
  TAMIRO_BUILD_NUMBER_TEXT="${TAMIRO_BUILD_NUMBER}")
