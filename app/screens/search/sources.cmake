# The message search: row texts and the hit list (core), its view-model and view.
list(APPEND TAMIRO_CORE_SOURCES
  screens/search/search_hit_text.h screens/search/search_hit_text.cpp
  screens/search/search_hit_list_model.h screens/search/search_hit_list_model.cpp
)
list(APPEND TAMIRO_UI_SOURCES
  screens/search/search_screen_state.h screens/search/search_screen_state.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/search/SearchScreen.qml
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/search)
