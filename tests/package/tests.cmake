# The Debian packages as a user gets them: CPack builds them (the fixture), the test unpacks them
# into a scratch root with dpkg -x, validates the launcher entry and the metainfo with the
# desktop's own tools, and starts the unpacked client under Xvfb against the unpacked devserver.
find_program(TAMIRO_DPKG_DEB dpkg-deb)
find_program(TAMIRO_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(TAMIRO_DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(TAMIRO_APPSTREAMCLI appstreamcli)
find_program(TAMIRO_XVFB_RUN xvfb-run)
find_library(TAMIRO_XCB_LIB xcb)
find_library(TAMIRO_XCB_XTEST_LIB xcb-xtest)
if(TAMIRO_DPKG_DEB AND TAMIRO_DPKG_SHLIBDEPS AND TAMIRO_DESKTOP_FILE_VALIDATE AND
   TAMIRO_APPSTREAMCLI AND TAMIRO_XVFB_RUN AND TAMIRO_XCB_LIB AND TAMIRO_XCB_XTEST_LIB AND
   TAMIRO_RSVG_CONVERT)
  add_test(NAME package_build
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
  set_tests_properties(package_build PROPERTIES
    TIMEOUT 600 LABELS "package" FIXTURES_SETUP tamiro_debs)

  add_executable(tst_package_install
    ${TAMIRO_TEST_DIR}/tst_package_install.cpp
    ${CMAKE_SOURCE_DIR}/tests/e2e/x11_support.h)
  target_include_directories(tst_package_install PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
  target_link_libraries(tst_package_install PRIVATE
    tamiro_test_support Qt6::Test Qt6::Gui ${TAMIRO_XCB_LIB} ${TAMIRO_XCB_XTEST_LIB})
  target_compile_definitions(tst_package_install PRIVATE
    TAMIRO_PACKAGE_VERSION="${PROJECT_VERSION}+${TAMIRO_BUILD_NUMBER}"
    TAMIRO_APP_ID="${TAMIRO_APP_IDENTIFIER}"
    TAMIRO_DESKTOP_FILE_VALIDATE="${TAMIRO_DESKTOP_FILE_VALIDATE}"
    TAMIRO_APPSTREAMCLI="${TAMIRO_APPSTREAMCLI}")
  # What CPack packs is built with the rest; the test only needs to be built after it.
  add_dependencies(tst_package_install tamiro tamiro-auth tamiro-devserver app tamiro_icons)
  add_test(NAME tst_package_install
    COMMAND ${TAMIRO_XVFB_RUN} -a $<TARGET_FILE:tst_package_install>)
  set_tests_properties(tst_package_install PROPERTIES
    TIMEOUT 300 LABELS "package" FIXTURES_REQUIRED tamiro_debs RESOURCE_LOCK xvfb_display)
else()
  message(STATUS "package tests off: need dpkg-dev, desktop-file-utils, appstream, librsvg2-bin, "
                 "xvfb and libxcb-xtest")
endif()
