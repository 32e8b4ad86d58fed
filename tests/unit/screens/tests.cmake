# Pieces the screens share.
tamiro_add_test(test_debounced_query SOURCES ${TAMIRO_TEST_DIR}/test_debounced_query.cpp
  LIBS tamiro_core LABELS unit screens)
# The task rows' rules and the date and time picker's range.
tamiro_add_test(test_task_rules SOURCES ${TAMIRO_TEST_DIR}/test_task_rules.cpp
  LIBS tamiro_core LABELS unit screens)
tamiro_add_test(test_date_time_picker SOURCES ${TAMIRO_TEST_DIR}/test_date_time_picker.cpp
  LIBS app LABELS unit screens)
# The message search's row texts and the attachment viewer's cache: pure C++ over Qt Core.
foreach(_screen_test test_search_hit_text test_attachment_cache)
  tamiro_add_test(${_screen_test} SOURCES ${TAMIRO_TEST_DIR}/${_screen_test}.cpp
    LIBS tamiro_core LABELS unit screens)
endforeach()
