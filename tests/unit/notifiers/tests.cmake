# The notifier rules over recording seams: tags, the overlay description, failures swallowed,
# the tap conversion, the desktop channel and the dock badge.
tamiro_add_test(test_notifiers
  SOURCES ${TAMIRO_TEST_DIR}/test_notifiers.cpp
  LIBS tamiro_core
  LABELS unit notifiers)

# A toast's payload through the launch arguments of a Windows toast and back.
tamiro_add_test(test_toast_launch_arguments
  SOURCES ${TAMIRO_TEST_DIR}/test_toast_launch_arguments.cpp
  LIBS tamiro_core
  LABELS unit notifiers)
