# The conversation's logic: text helpers, Markdown, message presentation and the timeline
# model, the composer, drafts and the header.
tamiro_add_test(test_chat_message_format SOURCES ${TAMIRO_TEST_DIR}/test_message_format.cpp
  LIBS tamiro_core LABELS unit chat)
tamiro_add_test(test_chat_markdown SOURCES ${TAMIRO_TEST_DIR}/test_markdown.cpp
  LIBS tamiro_core Qt6::Gui Qt6::Widgets LABELS unit chat)
tamiro_add_test(test_chat_composer SOURCES ${TAMIRO_TEST_DIR}/test_composer.cpp
  LIBS tamiro_core LABELS unit chat)
tamiro_add_test(test_draft_storage SOURCES ${TAMIRO_TEST_DIR}/test_draft_storage.cpp
  LIBS tamiro_core LABELS unit chat)
tamiro_add_test(test_chat_header SOURCES ${TAMIRO_TEST_DIR}/test_chat_header.cpp
  LIBS tamiro_core LABELS unit chat)
tamiro_add_test(test_message_presenter SOURCES ${TAMIRO_TEST_DIR}/test_message_presenter.cpp
  LIBS tamiro_core Qt6::Gui Qt6::Widgets LABELS unit chat)
tamiro_add_test(test_timeline_model SOURCES ${TAMIRO_TEST_DIR}/test_timeline_model.cpp
  LIBS tamiro_core Qt6::Gui Qt6::Widgets LABELS unit chat)
tamiro_add_test(test_chat_event_reducer SOURCES ${TAMIRO_TEST_DIR}/test_chat_event_reducer.cpp
  LIBS tamiro_core LABELS unit chat)
tamiro_add_test(test_timeline_merge SOURCES ${TAMIRO_TEST_DIR}/test_timeline_merge.cpp
  LIBS tamiro_core Qt6::Gui Qt6::Widgets LABELS unit chat)
