# A room's pinned messages.
list(APPEND TAMIRO_UI_SOURCES
  screens/pinned/pinned_screen_state.h screens/pinned/pinned_screen_state.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/pinned/PinnedScreen.qml
  screens/pinned/PinnedCard.qml
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/pinned)
