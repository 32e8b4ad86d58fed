list(APPEND TAMIRO_UI_SOURCES
  screens/tenant_select/tenant_list_model.h screens/tenant_select/tenant_list_model.cpp
  screens/tenant_select/tenant_select_screen_state.h screens/tenant_select/tenant_select_screen_state.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/tenant_select/TenantSelectScreen.qml
  screens/tenant_select/TenantTile.qml
  screens/tenant_select/NoTenantPage.qml
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/tenant_select)
