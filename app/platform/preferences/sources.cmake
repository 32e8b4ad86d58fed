list(APPEND TAMIRO_CORE_SOURCES
  platform/preferences/preferences_store.h platform/preferences/preferences_store.cpp
)
