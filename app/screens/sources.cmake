# Pieces the screens share: search as you type (core, no QML).
list(APPEND TAMIRO_CORE_SOURCES
  screens/debounced_query.h screens/debounced_query.cpp
)
