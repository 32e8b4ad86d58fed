# Where `cmake --install` puts the client's parts. The host finds the application module
# relative to its own executable (host/main.cpp) and the client finds tamiro-auth relative to it
# (platform/sign_in_browser.cpp), so the tree can live under any prefix.
#   Windows:  bin/tamiro.exe, bin/tamiro-auth.exe, bin/data/app.dll (+ data/assets)
#   elsewhere: bin/tamiro, libexec/tamiro/tamiro-auth, lib/tamiro/libapp.so
# Components: "client" (the above and the desktop integration), "devserver".
if(WIN32)
  set(TAMIRO_INSTALL_MODULE_DIR bin/data)
  set(TAMIRO_INSTALL_HELPER_DIR bin)
else()
  set(TAMIRO_INSTALL_MODULE_DIR lib/tamiro)
  set(TAMIRO_INSTALL_HELPER_DIR libexec/tamiro)
endif()
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME client)

# The Windows resources are generated from the version here, so that the test of the version
# block can build them on any machine.
string(REPLACE "." "," TAMIRO_RC_VERSION_COMMAS "${PROJECT_VERSION}")
set(TAMIRO_RC_VERSION_COMMAS "${TAMIRO_RC_VERSION_COMMAS},${TAMIRO_BUILD_NUMBER}")
set(TAMIRO_RC_VERSION_TEXT "${PROJECT_VERSION}+${TAMIRO_BUILD_NUMBER}")
set(TAMIRO_RC_ICON "${CMAKE_SOURCE_DIR}/app/assets/icon/app_icon.ico")
set(TAMIRO_RC_MANIFEST "${CMAKE_SOURCE_DIR}/packaging/windows/tamiro.manifest")
set(TAMIRO_WINDOWS_RC "${CMAKE_BINARY_DIR}/generated/tamiro.rc")
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/tamiro.rc.in ${TAMIRO_WINDOWS_RC} @ONLY)
