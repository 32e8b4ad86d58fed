# The conversation's views: QML components and the small C++ items they use.
list(APPEND TAMIRO_UI_SOURCES
  screens/chat/chat_support.h screens/chat/chat_support.cpp
  screens/chat/poll_dialog_state.h screens/chat/poll_dialog_state.cpp
  screens/chat/presence_watcher.h screens/chat/presence_watcher.cpp
  screens/chat/typing_watcher.h screens/chat/typing_watcher.cpp
)
list(APPEND TAMIRO_UI_QML
  screens/chat/AttachmentTile.qml
  screens/chat/ChatHeader.qml
  screens/chat/ChatScreen.qml
  screens/chat/ComposerToolButton.qml
  screens/chat/EditMessageDialog.qml
  screens/chat/FileChip.qml
  screens/chat/LinkPreviewCard.qml
  screens/chat/MentionPicker.qml
  screens/chat/MessageActionBar.qml
  screens/chat/MessageBubble.qml
  screens/chat/MessageComposer.qml
  screens/chat/PollBlock.qml
  screens/chat/PollDialog.qml
  screens/chat/PollOptionRow.qml
  screens/chat/QuoteBlock.qml
  screens/chat/QuotePreview.qml
  screens/chat/ReactionChips.qml
  screens/chat/ShortcutsDialog.qml
  screens/chat/SystemMessageLine.qml
  screens/chat/TimelineRow.qml
  screens/chat/TypingIndicator.qml
  screens/chat/UnreadDivider.qml
)
list(APPEND TAMIRO_UI_RESOURCES
  assets/icons/attachment-archive.svg
  assets/icons/attachment-audio.svg
  assets/icons/attachment-code.svg
  assets/icons/attachment-file.svg
  assets/icons/attachment-image.svg
  assets/icons/attachment-pdf.svg
  assets/icons/attachment-spreadsheet.svg
  assets/icons/attachment-text.svg
  assets/icons/attachment-video.svg
  assets/icons/chat-add-reaction.svg
  assets/icons/chat-add.svg
  assets/icons/chat-attach.svg
  assets/icons/chat-back.svg
  assets/icons/chat-broken-image.svg
  assets/icons/chat-channel.svg
  assets/icons/chat-check-circle.svg
  assets/icons/chat-circle.svg
  assets/icons/chat-close.svg
  assets/icons/chat-delete.svg
  assets/icons/chat-download.svg
  assets/icons/chat-edit.svg
  assets/icons/chat-files.svg
  assets/icons/chat-members.svg
  assets/icons/chat-menu.svg
  assets/icons/chat-pin-filled.svg
  assets/icons/chat-pin.svg
  assets/icons/chat-poll.svg
  assets/icons/chat-quote.svg
  assets/icons/chat-send.svg
  assets/icons/chat-settings.svg
  assets/icons/chat-tasks.svg
)
include_directories(${CMAKE_CURRENT_LIST_DIR})
