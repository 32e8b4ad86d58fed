# A room's task list and the create dialog. The row rules are core (tested without QML).
list(APPEND TAMIRO_CORE_SOURCES
  screens/tasks/task_rules.h screens/tasks/task_rules.cpp
)
list(APPEND TAMIRO_UI_SOURCES
  screens/tasks/task_list_screen_state.h screens/tasks/task_list_screen_state.cpp
  screens/tasks/task_create_dialog_state.h screens/tasks/task_create_dialog_state.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/tasks/TaskListScreen.qml
  screens/tasks/TaskTile.qml
  screens/tasks/TaskCreateDialog.qml
)
list(APPEND TAMIRO_UI_RESOURCES
  assets/icons/calendar.svg
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/tasks)
