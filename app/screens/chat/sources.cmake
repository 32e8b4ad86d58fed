# The conversation's logic: pure C++ over Qt Core, linked into tamiro_core so its tests need
# no QML.
list(APPEND TAMIRO_CORE_SOURCES
  screens/chat/message_format.h screens/chat/message_format.cpp
  screens/chat/markdown_style.h screens/chat/markdown_style.cpp
  screens/chat/markdown_renderer.h screens/chat/markdown_renderer.cpp
  screens/chat/message_body_renderer.h screens/chat/message_body_renderer.cpp
  screens/chat/mention_member.h
  screens/chat/composer_text.h screens/chat/composer_text.cpp
  screens/chat/message_composer_controller.h screens/chat/message_composer_controller.cpp
  screens/chat/message_composer_state.h screens/chat/message_composer_state.cpp
  screens/chat/composer_hooks.h screens/chat/composer_hooks.cpp
)
# The static extensions library needs the core library after it on the link line.
list(APPEND TAMIRO_CORE_LIBS ${CMARK_GFM_EXTENSIONS_LIB} PkgConfig::CMARK_GFM)
# The conversation's view-model (QML type ChatScreenState), its timeline model and the message
# presenter the timeline (and any other list of messages) shows messages through.
list(APPEND TAMIRO_CORE_SOURCES
  screens/chat/chat_header.h screens/chat/chat_header.cpp
  screens/chat/timeline_catch_up.h screens/chat/timeline_catch_up.cpp
  screens/chat/message_presentation.h
  screens/chat/message_presenter.h screens/chat/message_presenter.cpp
  screens/chat/timeline_model.h screens/chat/timeline_model.cpp
  screens/chat/read_tracker.h screens/chat/read_tracker.cpp
  screens/chat/chat_event_reducer.h screens/chat/chat_event_reducer.cpp
  screens/chat/message_jump.h screens/chat/message_jump.cpp
)
list(APPEND TAMIRO_UI_SOURCES
  screens/chat/chat_screen_state.h screens/chat/chat_screen_state.cpp
  screens/chat/chat_screen_actions.cpp
  screens/chat/chat_screen_catch_up.cpp
  screens/chat/chat_header_state.h screens/chat/chat_header_state.cpp
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/chat)
include(${CMAKE_CURRENT_LIST_DIR}/qml.cmake)
