# Records and field readers. The zone is fixed so that the conversion to local time shows.
foreach(_models_test IN ITEMS test_parse test_account_records test_room_records
                              test_message_records test_task_records
                              test_date_time_reading test_search_records
                              test_webhook_records test_notification_settings
                              test_tenant_user)
  tamiro_add_test(${_models_test}
    SOURCES ${TAMIRO_TEST_DIR}/${_models_test}.cpp ${TAMIRO_TEST_DIR}/json_literal.h
    LIBS tamiro_core
    LABELS unit models
    ENV TZ=Asia/Tokyo)
endforeach()
tamiro_add_test(test_records_in_qml
  SOURCES ${TAMIRO_TEST_DIR}/test_records_in_qml.cpp ${TAMIRO_TEST_DIR}/json_literal.h
  LIBS tamiro_core Qt6::Qml
  LABELS unit models
  ENV TZ=Asia/Tokyo)
# A page read straight from the bytes against the decoded document's records.
tamiro_add_test(test_page_bytes
  SOURCES ${TAMIRO_TEST_DIR}/test_page_bytes.cpp ${TAMIRO_TEST_DIR}/test_page_bytes_rows.cpp
          ${TAMIRO_TEST_DIR}/test_page_bytes_rows.h ${TAMIRO_TEST_DIR}/json_literal.h
  LIBS tamiro_core
  LABELS unit models
  ENV TZ=Asia/Tokyo)
