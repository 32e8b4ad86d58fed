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
)
