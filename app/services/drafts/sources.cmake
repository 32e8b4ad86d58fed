list(APPEND TAMIRO_CORE_SOURCES
  services/drafts/draft_storage.h services/drafts/draft_storage.cpp
)
