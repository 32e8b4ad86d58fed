list(APPEND TAMIRO_UI_SOURCES
  theme/app_theme.h theme/app_theme.cpp
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/theme)
