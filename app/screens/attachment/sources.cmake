# The attachment viewer: the per-user download cache and the text reader (core), its
# view-model and the previews.
list(APPEND TAMIRO_CORE_SOURCES
  screens/attachment/attachment_cache.h screens/attachment/attachment_cache.cpp
  screens/attachment/text_preview.h screens/attachment/text_preview.cpp
)
list(APPEND TAMIRO_UI_SOURCES
  screens/attachment/attachment_viewer_state.h screens/attachment/attachment_viewer_state.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/attachment/AttachmentViewer.qml
  screens/attachment/ImagePreview.qml
  screens/attachment/PdfPreview.qml
  screens/attachment/TextPreview.qml
  screens/attachment/OtherPreview.qml
  screens/attachment/ViewerBar.qml
  screens/attachment/attachment_viewer.js
)
# qmltyperegistrar includes the QML_ELEMENT headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/screens/attachment)
list(APPEND TAMIRO_UI_RESOURCES
  assets/icons/share.svg
)
