list(APPEND TAMIRO_CORE_SOURCES
  services/deployment_settings.h services/deployment_settings.cpp
  services/log.h services/log.cpp
  services/folded_run.h
  services/signal_wait.h
  services/api_error.h services/api_error.cpp
  services/api_client.h services/api_client.cpp
  services/token_storage.h services/token_storage.cpp
  services/auth_result.h services/auth_result.cpp
  services/auth_snapshot.h
  services/pkce.h services/pkce.cpp
  services/auth_service.h services/auth_service.cpp
  services/auth_state_notifier.h services/auth_state_notifier.cpp
  services/connectivity_monitor.h services/connectivity_monitor.cpp
  services/push_service.h services/push_service.cpp
  services/mobile_api_service.h services/mobile_api_service.cpp
  services/attachment_fetcher.h services/attachment_fetcher.cpp
  services/current_version.h services/current_version.cpp
)
