# The base every screen's view-model derives from, and the pieces screens share.
list(APPEND TAMIRO_UI_SOURCES
  screens/screen_state.h screens/screen_state.cpp
  screens/room_list_screen_state.h screens/room_list_screen_state.cpp
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens)
# Search as you type (core, no QML).
list(APPEND TAMIRO_CORE_SOURCES
  screens/debounced_query.h screens/debounced_query.cpp
)
