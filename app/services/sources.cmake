list(APPEND TAMIRO_CORE_SOURCES
  services/deployment_settings.h services/deployment_settings.cpp
  services/log.h services/log.cpp
)
