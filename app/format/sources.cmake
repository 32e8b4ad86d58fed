# How every screen writes times, sizes, attachment kinds, badges and cut texts: pure functions
# over Qt Core, linked into tamiro_core so their tests need no QML.
list(APPEND TAMIRO_CORE_SOURCES
  format/time_format.h format/time_format.cpp
  format/size_format.h format/size_format.cpp
  format/attachment_kind.h format/attachment_kind.cpp
  format/badge_text.h format/badge_text.cpp
  format/text_format.h format/text_format.cpp
  format/group_roles.h format/group_roles.cpp
  format/short_relative_time.h format/short_relative_time.cpp
  format/relative_time.h format/relative_time.cpp
  format/connection_text.h format/connection_text.cpp
)
