list(APPEND TAMIRO_CORE_SOURCES
  routing/route_page.h
  routing/route_table.h routing/route_table.cpp
  routing/redirect_rules.h routing/redirect_rules.cpp
  routing/router.h routing/router.cpp
  routing/router_provider.h routing/router_provider.cpp
)
