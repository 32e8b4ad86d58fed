import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// One message: avatar, author line (name, bot pill, time, edited, pin), quote, body, link
// previews, attachments, poll, reactions and the read count, with the action bar floating
// over its top right while hovered or held open by a tap. It takes plain values (the
// timeline's roles) and reports what the user asks for; dialogs that confirm or edit are its
// own.
Rectangle {
    id: bubble

    // --- what it shows ------------------------------------------------------------------
    property var message
    property string bodyHtml
    // The body as plain text when it has no markup (drawn without rich text); else "".
    property string bodyPlain
    property bool isOwn: false
    property string authorName
    property string avatarUrl
    property bool authorIsBot: false
    property string stampText
    property bool edited: false
    property bool isPinned: false
    property string readCountText
    property var reactions: []
    property var attachments: []
    property var linkPreviews: []
    property var poll
    property var quote
    property bool canDelete: false
    property bool online: false
    property bool away: false
    // The background when neither pinned nor hovered (the timeline lets its highlight show).
    property color restingColor: "white"
    // The stored body, for the edit dialog.
    readonly property string storedBody: message && message.body !== undefined && message.body !== null
        ? message.body : ""

    // --- its own state ------------------------------------------------------------------
    readonly property bool hovered: hover.hovered
    property bool opened: false
    property bool paletteOpen: false
    // The action bar comes with the pointer: at once when the pointer moves over the message,
    // after `hoverRestInterval` ms when the message moved under a still pointer. A list
    // scrolled by the wheel passes every row under the pointer, and a bar made for each would
    // cost more than the row itself.
    property int hoverRestInterval: 250
    property bool pointerSettled: false
    readonly property bool actionsShown: (hovered && pointerSettled) || opened || paletteOpen

    signal reactionToggled(string emoji)
    signal pinRequested()
    signal quoteRequested()
    signal voteRequested(int optionIndex)
    signal editRequested(string body)
    signal deleteRequested()
    signal attachmentDeleteRequested(var attachmentId)
    signal attachmentOpened(var attachment)

    implicitWidth: 600
    implicitHeight: Math.max(38, column.implicitHeight) + 16
    color: isPinned ? "#FEF7E6" : (hovered || opened ? "#FAFAFA" : restingColor)

    // Pieces a message lacks are not created: most messages are a few lines of text, and a
    // long history is scrolled through quickly.
    Loader {
        active: bubble.isPinned
        height: parent.height
        sourceComponent: Rectangle {
            objectName: "pinBar"
            width: 2
            height: parent ? parent.height : 0
            color: "#D4AC5A"
        }
    }

    UserAvatar {
        id: avatar
        objectName: "authorAvatar"
        x: 16
        y: 8
        diameter: 38
        name: bubble.authorName
        imageUrl: bubble.avatarUrl
        online: bubble.online
        away: bubble.away
    }

    Column {
        id: column
        objectName: "bubbleColumn"
        x: avatar.x + avatar.width + 10
        y: 8
        width: bubble.width - x - 16
        spacing: 4

        // a. author line
        Row {
            width: parent.width
            height: Math.max(nameText.implicitHeight, 18)
            spacing: 6
            Text {
                id: nameText
                objectName: "authorName"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width * 0.6)
                text: bubble.authorName
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 13
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Loader {
                active: bubble.authorIsBot
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: Rectangle {
                    objectName: "botPill"
                    width: botText.implicitWidth + 10
                    height: 16
                    radius: 8
                    color: "#7C8B90"
                    Text {
                        id: botText
                        anchors.centerIn: parent
                        text: "(bot)"
                        color: "white"
                        font.pixelSize: 10
                    }
                }
            }
            Text {
                objectName: "stamp"
                anchors.verticalCenter: parent.verticalCenter
                text: bubble.stampText
                textFormat: Text.PlainText
                color: Theme.hintText
                font.pixelSize: 11
            }
            Loader {
                active: bubble.edited
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: Text {
                    objectName: "editedMark"
                    text: "(編集済み)"
                    color: Theme.hintText
                    font.pixelSize: 11
                }
            }
            Loader {
                active: bubble.isPinned
                visible: active
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: IconImage {
                    objectName: "pinIcon"
                    source: "qrc:/qt/qml/Tamiro/assets/icons/chat-pin-filled.svg"
                    sourceSize: Qt.size(14, 14)
                    color: "#A37E36"
                }
            }
        }

        // b. quote
        Loader {
            objectName: "quoteLoader"
            active: !!bubble.quote
            visible: active
            width: Math.min(parent.width, 520)
            // The quote can go before the block does, as a row is taken down.
            sourceComponent: QuoteBlock {
                authorName: bubble.quote ? bubble.quote.authorName || "" : ""
                bodyHtml: bubble.quote ? bubble.quote.bodyHtml || "" : ""
                bodyPlain: bubble.quote ? bubble.quote.bodyPlain || "" : ""
            }
        }

        // c. body; selectable, links open in the browser. A message of attachments only has
        // none. The text takes the column's width itself: a Loader of a set width would ask it
        // for its unwrapped width as well, which lays the whole rich text out a second time.
        Loader {
            objectName: "bodyLoader"
            active: bubble.bodyHtml !== ""
            visible: active
            sourceComponent: bodyComponent
        }
        // d. link previews, as far apart as the column's rows
        Loader {
            objectName: "linkPreviewsLoader"
            active: bubble.linkPreviews && bubble.linkPreviews.length > 0
            visible: active
            sourceComponent: Column {
                spacing: column.spacing
                Repeater {
                    model: bubble.linkPreviews
                    LinkPreviewCard {
                        required property var modelData
                        objectName: "linkPreview"
                        width: Math.min(column.width, 520)
                        url: modelData.url || ""
                        label: modelData.label !== undefined ? modelData.label
                               : ChatSupport.previewLabel(modelData.siteName || "", modelData.url || "")
                        title: modelData.title || ""
                        description: modelData.description || ""
                        imageUrl: modelData.imageUrl || ""
                    }
                }
            }
        }

        // e. attachments, 8 below the text above and 6 apart
        Loader {
            objectName: "attachmentsLoader"
            active: bubble.attachments && bubble.attachments.length > 0
            visible: active
            width: parent.width
            sourceComponent: Column {
                topPadding: 4
                spacing: 6
                Repeater {
                    model: bubble.attachments
                    AttachmentTile {
                        required property var modelData
                        objectName: "attachmentTile"
                        width: Math.min(480, column.width)
                        attachment: modelData
                        canDelete: bubble.isOwn
                        onOpened: bubble.attachmentOpened(modelData)
                        onDeleteConfirmed: bubble.attachmentDeleteRequested(modelData.id)
                    }
                }
            }
        }

        // f. poll
        Loader {
            objectName: "pollLoader"
            active: !!bubble.poll
            visible: active
            width: Math.min(parent.width, 420)
            sourceComponent: PollBlock {
                poll: bubble.poll
                onVoted: index => bubble.voteRequested(index)
            }
        }

        // g. reactions
        Loader {
            objectName: "reactionsLoader"
            active: bubble.reactions && bubble.reactions.length > 0
            visible: active
            width: parent.width
            sourceComponent: ReactionChips {
                reactions: bubble.reactions
                onToggled: emoji => bubble.reactionToggled(emoji)
            }
        }

        // h. read count
        Loader {
            active: bubble.isOwn && bubble.readCountText !== ""
            visible: active
            sourceComponent: Text {
                objectName: "readCount"
                text: bubble.readCountText
                textFormat: Text.PlainText
                color: "#16A34A"
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
    }

    HoverHandler {
        id: hover
        property point enteredAt
        onHoveredChanged: {
            if (hovered) {
                enteredAt = point.scenePosition
                return
            }
            bubble.pointerSettled = false
            if (!bubble.opened)
                bubble.paletteOpen = false
        }
        onPointChanged: {
            if (hovered && !bubble.pointerSettled
                    && (point.scenePosition.x !== enteredAt.x || point.scenePosition.y !== enteredAt.y))
                bubble.pointerSettled = true
        }
    }
    Timer {
        interval: bubble.hoverRestInterval
        running: hover.hovered && !bubble.pointerSettled
        onTriggered: bubble.pointerSettled = true
    }
    TapHandler {
        objectName: "bubbleTap"
        onTapped: bubble.toggleOpened()
    }

    Loader {
        id: actionBar
        objectName: "actionBarLoader"
        active: bubble.actionsShown
        z: 2
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: -4
        sourceComponent: MessageActionBar {
            objectName: "actionBar"
            pinned: bubble.isPinned
            canEdit: bubble.isOwn
            canDelete: bubble.canDelete
            paletteOpen: bubble.paletteOpen
            onPaletteToggled: bubble.paletteOpen = !bubble.paletteOpen
            onEmojiChosen: emoji => {
                bubble.paletteOpen = false
                bubble.reactionToggled(emoji)
            }
            onQuoteRequested: bubble.quoteRequested()
            onPinRequested: bubble.pinRequested()
            onEditRequested: bubble.openEditDialog()
            onDeleteRequested: bubble.openDeleteDialog()
        }
    }

    // A body without markup is drawn by a plain Text, which lays out far faster than the
    // rich text editor; the selectable editor takes its place once the pointer rests on the
    // body, so rows scrolled past never make one. Other bodies get the editor at once (its
    // lists and tables are drawn a little differently from a Text's).
    Component {
        id: bodyComponent
        Item {
            id: bodyBox
            objectName: "bodyBox"
            width: column.width
            implicitHeight: editor.item ? editor.item.implicitHeight : shown.implicitHeight
            readonly property bool plain: bubble.bodyPlain !== ""
            property bool editorWanted: false

            Text {
                id: shown
                objectName: editor.item ? "" : "bodyText"
                width: parent.width
                visible: !editor.item
                text: bodyBox.plain ? bubble.bodyPlain : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                // As the rich text's paragraphs (MarkdownStyle::message()).
                lineHeight: 1.4
                color: Theme.text
                font.pixelSize: 14
            }
            Loader {
                id: editor
                objectName: "bodyEditorLoader"
                active: !bodyBox.plain || bodyBox.editorWanted
                sourceComponent: TextEdit {
                    objectName: "bodyText"
                    width: bodyBox.width
                    text: bubble.bodyHtml
                    textFormat: TextEdit.RichText
                    wrapMode: TextEdit.Wrap
                    readOnly: true
                    selectByMouse: true
                    color: Theme.text
                    selectionColor: "#F6EAC9"
                    selectedTextColor: Theme.text
                    font.pixelSize: 14
                    onLinkActivated: link => ChatSupport.openExternal(link)
                }
            }
            HoverHandler {
                id: bodyHover
                cursorShape: editor.item && editor.item.hoveredLink !== "" ? Qt.PointingHandCursor
                                                                            : Qt.IBeamCursor
            }
            // Not while rows merely pass under a resting pointer during a scroll.
            Timer {
                interval: 150
                running: bodyHover.hovered && !editor.active
                onTriggered: bodyBox.editorWanted = true
            }
        }
    }

    Component {
        id: editComponent
        EditMessageDialog {
            objectName: "editDialog"
            initialBody: bubble.storedBody
            onSaved: body => bubble.editRequested(body)
            onClosed: destroy()
        }
    }
    Component {
        id: deleteComponent
        ConfirmDialog {
            objectName: "deleteDialog"
            title: "メッセージ削除"
            message: "このメッセージを削除しますか？"
            confirmText: "削除"
            onConfirmed: bubble.deleteRequested()
            onClosed: destroy()
        }
    }

    function toggleOpened() {
        opened = !opened
        if (!opened)
            paletteOpen = false
    }
    function openEditDialog() {
        if (!isOwn)
            return null
        const dialog = editComponent.createObject(bubble)
        dialog.open()
        return dialog
    }
    function openDeleteDialog() {
        if (!canDelete)
            return null
        const dialog = deleteComponent.createObject(bubble)
        dialog.open()
        return dialog
    }
}
