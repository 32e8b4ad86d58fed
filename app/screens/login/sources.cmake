list(APPEND TAMIRO_UI_SOURCES
  screens/login/login_failure.h screens/login/login_failure.cpp
  screens/login/login_screen_state.h screens/login/login_screen_state.cpp
  screens/login/account_access.h screens/login/account_access.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/login/LoginScreen.qml
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/login)
