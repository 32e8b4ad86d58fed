list(APPEND TAMIRO_CORE_SOURCES
  providers/async_value.h
  providers/provider_base.h
  providers/provider_container.h providers/provider_container.cpp
  providers/provider.h
  providers/state_provider.h
  providers/future_provider.h
  providers/notifier_provider.h
  providers/provider_family.h
  providers/app_scope.h providers/app_scope.cpp
  providers/service_providers.h providers/service_providers.cpp
  providers/auth_providers.h providers/auth_providers.cpp
  providers/realtime_providers.h providers/realtime_providers.cpp
  providers/data_providers.h providers/data_providers.cpp
  providers/unread_providers.h providers/unread_providers.cpp
  providers/version_providers.h providers/version_providers.cpp
  providers/updater_providers.h providers/updater_providers.cpp
)
