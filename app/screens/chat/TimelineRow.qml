import QtQuick
import Tamiro

// One row of the timeline: the unread divider when it stands above this message, then the
// message (a bubble, or a system line) inside the highlight container that lights up when
// the conversation jumps to it.
Item {
    id: row

    required property int index
    required property var message
    required property var messageId
    required property bool isOwn
    required property bool isSystem
    required property string bodyHtml
    required property string bodyPlain
    required property string authorName
    required property string avatarUrl
    required property string stampText
    required property bool edited
    required property string readCountText
    required property bool showUnreadDivider
    required property bool canDelete
    required property bool highlighted
    required property bool isPinned
    required property var reactions
    required property var attachments
    required property var linkPreviews
    required property var poll
    required property var quote

    // Set by the screen.
    property ChatScreenState chat
    property PresenceWatcher presence

    readonly property var authorId: message ? message.userId : 0
    readonly property bool actionsShown: !isSystem && bubble.actionsShown

    signal attachmentOpened(var attachment)

    implicitHeight: column.implicitHeight
    // The floating action bar reaches over the row above.
    z: actionsShown ? 1 : 0

    Column {
        id: column
        width: parent.width

        Loader {
            objectName: "unreadDividerLoader"
            active: row.showUnreadDivider
            visible: active
            width: parent.width
            sourceComponent: UnreadDivider {}
        }

        Rectangle {
            id: highlight
            objectName: "highlight"
            width: parent.width
            height: row.isSystem ? systemLine.height : bubble.height
            radius: 6
            color: row.highlighted ? "#FFF4C7" : "transparent"
            Behavior on color {
                ColorAnimation {
                    duration: 400
                    easing.type: Easing.OutCubic
                }
            }

            // The bubble is part of the row itself, not loaded into it: a row made ahead of
            // time is then made a piece at a time between frames, where a loaded bubble would
            // be made whole in one go. A system row keeps it hidden and empty.
            MessageBubble {
                id: bubble
                objectName: row.isSystem ? "" : "messageBubble"
                visible: !row.isSystem
                width: parent.width
                height: row.isSystem ? 0 : implicitHeight
                restingColor: "transparent"
                message: row.message
                bodyHtml: row.isSystem ? "" : row.bodyHtml
                bodyPlain: row.isSystem ? "" : row.bodyPlain
                isOwn: row.isOwn
                authorName: row.authorName
                avatarUrl: row.avatarUrl
                authorIsBot: !!(row.message && row.message.user && row.message.user.isBot)
                stampText: row.stampText
                edited: row.edited
                isPinned: row.isPinned
                readCountText: row.readCountText
                reactions: row.reactions || []
                attachments: row.attachments || []
                linkPreviews: row.linkPreviews || []
                poll: row.poll
                quote: row.quote
                canDelete: row.canDelete
                online: row.presence ? (row.presence.revision, row.presence.isOnline(row.authorId)) : false
                away: row.presence ? (row.presence.revision, row.presence.isAway(row.authorId)) : false

                onReactionToggled: emoji => row.chat && row.chat.toggleReaction(row.messageId, emoji)
                onPinRequested: row.chat && row.chat.togglePin(row.messageId)
                onQuoteRequested: row.chat && row.chat.setQuoteTarget(row.messageId)
                onVoteRequested: optionIndex => row.chat && row.chat.vote(row.messageId, optionIndex)
                onEditRequested: body => row.chat && row.chat.editMessage(row.messageId, body)
                onDeleteRequested: row.chat && row.chat.deleteMessage(row.messageId)
                onAttachmentDeleteRequested: attachmentId => row.chat && row.chat.deleteAttachment(row.messageId, attachmentId)
                onAttachmentOpened: attachment => row.attachmentOpened(attachment)
            }

            Loader {
                id: systemLine
                active: row.isSystem
                visible: active
                width: parent.width
                height: active && item ? item.implicitHeight : 0
                sourceComponent: SystemMessageLine {
                    objectName: "systemLine"
                    text: row.message && row.message.body ? row.message.body : ""
                }
            }
        }
    }
}
