list(APPEND TAMIRO_CORE_SOURCES
  platform/secure_store.h
  platform/keychain_secure_store.h platform/keychain_secure_store.cpp
  platform/sign_in_browser.h platform/sign_in_browser.cpp
  platform/push_platform.h platform/push_platform.cpp
  platform/package_info.h platform/package_info.cpp
  platform/installer_launcher.h
  platform/process_heap.h platform/process_heap.cpp
)
if(WIN32)
  list(APPEND TAMIRO_CORE_SOURCES platform/windows/stack_frames_windows.cpp
    platform/windows/windows_installer_launcher.cpp)
  # The installer's Authenticode check.
  list(APPEND TAMIRO_CORE_LIBS wintrust crypt32)
else()
  list(APPEND TAMIRO_CORE_SOURCES platform/linux/stack_frames_linux.cpp
    platform/linux/installer_launcher_none.cpp)
endif()
list(APPEND TAMIRO_CORE_LIBS qt6keychain)
