list(APPEND TAMIRO_UI_QML
  screens/desktop_welcome/DesktopWelcomeScreen.qml
)
