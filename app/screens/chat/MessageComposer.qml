import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Controls.impl
import Tamiro

// The input area under the conversation: pending file chips, the mention picker, the text
// field (Enter sends, Shift+Enter breaks the line, Enter during an input-method conversion
// confirms it), and the buttons to attach files, create a poll and send. Files can also be
// dropped onto it. The logic is the composer's view-model; this forwards every change of the
// field and applies the text the view-model sets.
Rectangle {
    id: panel

    // The composer's view-model (MessageComposerState).
    property QtObject composer
    readonly property alias textField: field

    signal pollRequested()
    signal toastRequested(string text)

    readonly property var pendingFiles: composer && composer.controller ? composer.controller.attachments : []
    readonly property var mentionRows: composer ? composer.mentionRows : []
    readonly property bool pickerShown: !!composer && composer.mentionOpen && mentionRows.length > 0

    implicitHeight: content.implicitHeight + 16
    color: "white"

    // Top border.
    Rectangle {
        width: parent.width
        height: 1
        color: Theme.divider
    }

    // The glow while files are dragged over the composer.
    Rectangle {
        objectName: "dropGlow"
        anchors.fill: parent
        anchors.margins: -2
        visible: panel.composer ? panel.composer.dragging : false
        color: "transparent"
        radius: 6
        border.width: 2
        border.color: Qt.rgba(0xC5 / 255, 0x9B / 255, 0x49 / 255, 0.3)
        z: 5
    }

    Column {
        id: content
        x: 12
        y: 8
        width: parent.width - 24
        spacing: 6

        // 1. pending files
        Flickable {
            objectName: "fileChips"
            visible: panel.pendingFiles.length > 0
            width: parent.width
            height: 28
            contentWidth: chipRow.implicitWidth
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Row {
                id: chipRow
                spacing: 6
                Repeater {
                    model: panel.pendingFiles
                    FileChip {
                        required property string modelData
                        objectName: "fileChip"
                        name: panel.composer.controller.displayName(modelData)
                        onRemoveRequested: panel.composer.controller.removeAttachment(modelData)
                    }
                }
            }
        }

        // 2. mention picker
        MentionPicker {
            id: picker
            objectName: "mentionPicker"
            visible: panel.pickerShown
            width: Math.min(parent.width, 360)
            rows: panel.mentionRows
            highlightedIndex: panel.composer ? panel.composer.mentionIndex : 0
            onChosen: row => {
                panel.composer.selectMention(row)
                field.forceActiveFocus()
            }
            onHoveredRow: row => panel.composer.mentionIndex = row
        }

        // 3. the text field, three to eight lines
        ScrollView {
            id: scroller
            width: parent.width
            readonly property real lineHeight: 19
            height: Math.min(Math.max(field.implicitHeight, 3 * lineHeight + field.topPadding + field.bottomPadding),
                             8 * lineHeight + field.topPadding + field.bottomPadding)

            TextArea {
                id: field
                objectName: "composerField"
                placeholderText: "メッセージを入力 (Enter で送信 / Shift+Enter で改行 / マークダウン対応 / @でメンション / 画像はドラッグ&ドロップ)"
                placeholderTextColor: Theme.hintText
                wrapMode: TextEdit.Wrap
                font.pixelSize: 13
                selectByMouse: true
                focus: true
                background: Rectangle {
                    radius: 8
                    color: "white"
                    border.color: field.activeFocus ? Theme.accent : Theme.inputBorder
                    border.width: field.activeFocus ? Theme.inputFocusedBorderWidth : 1
                }

                // While the view-model sets the text, the intermediate values are not edits; while
                // an input method composes, the cursor counts text that is not there yet.
                property bool applying: false

                function report() {
                    if (applying || inputMethodComposing || !panel.composer)
                        return
                    const at = Math.min(cursorPosition, length)
                    panel.composer.textEdited(text, at, Math.min(selectionStart, length),
                                              Math.min(selectionEnd, length))
                }
                onTextChanged: report()
                onInputMethodComposingChanged: report()
                onCursorPositionChanged: report()
                onSelectionStartChanged: report()
                onSelectionEndChanged: report()

                Keys.onPressed: event => {
                    // Enter that confirms a conversion belongs to the input method: it neither
                    // sends nor breaks the line.
                    if (field.inputMethodComposing
                            && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                        event.accepted = true
                        return
                    }
                    if (panel.composer && panel.composer.handleKeyPress(event.key, event.modifiers,
                                                                         field.inputMethodComposing,
                                                                         event.isAutoRepeat))
                        event.accepted = true
                }
            }
        }

        // 4. buttons
        Item {
            width: parent.width
            height: 34
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                ComposerToolButton {
                    objectName: "attachButton"
                    iconName: "chat-attach"
                    text: "添付"
                    onClicked: panel.openFileDialog()
                }
                ComposerToolButton {
                    objectName: "pollButton"
                    iconName: "chat-poll"
                    text: "アンケート"
                    onClicked: panel.pollRequested()
                }
            }
            Button {
                id: sendButton
                objectName: "sendButton"
                readonly property bool sending: panel.composer ? panel.composer.sending : false
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 32
                leftPadding: 14
                rightPadding: 16
                enabled: !sending && !!panel.composer
                onClicked: panel.composer.send()
                background: Rectangle {
                    radius: 8
                    color: sendButton.down ? Qt.darker("#C59B49", 1.1) : "#C59B49"
                    opacity: sendButton.enabled ? 1 : 0.6
                }
                contentItem: Row {
                    spacing: 6
                    Item {
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        IconImage {
                            anchors.fill: parent
                            visible: !sendButton.sending
                            source: "qrc:/qt/qml/Tamiro/assets/icons/chat-send.svg"
                            sourceSize: Qt.size(16, 16)
                            color: "white"
                        }
                        BusyIndicator {
                            objectName: "sendProgress"
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            visible: sendButton.sending
                            running: visible
                            palette.dark: "white"
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "送信"
                        color: "white"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }

    DropArea {
        objectName: "dropArea"
        anchors.fill: parent
        onEntered: drag => {
            drag.accept(Qt.CopyAction)
            if (panel.composer)
                panel.composer.dragging = true
        }
        onExited: if (panel.composer) panel.composer.dragging = false
        onDropped: drop => {
            if (panel.composer)
                panel.composer.filesDropped(drop.urls)
            drop.accept(Qt.CopyAction)
        }
    }

    // The dialogs are made the first time they are asked for: opening a conversation does
    // not wait for them.
    property FileDialog fileDialog: null
    property ShortcutsDialog shortcutsDialog: null
    function openFileDialog() {
        if (!fileDialog)
            fileDialog = fileDialogComponent.createObject(panel)
        fileDialog.open()
    }
    function openShortcuts() {
        if (!shortcutsDialog)
            shortcutsDialog = shortcutsComponent.createObject(panel)
        shortcutsDialog.open()
    }
    Component {
        id: fileDialogComponent
        FileDialog {
            title: "添付"
            fileMode: FileDialog.OpenFiles
            onAccepted: {
                if (panel.composer)
                    panel.composer.controller.addUrls(selectedFiles)
            }
        }
    }
    Component {
        id: shortcutsComponent
        ShortcutsDialog {
            objectName: "shortcutsDialog"
        }
    }

    // The field shows the view-model's value. A newly bound view-model may already hold a text
    // (its draft is read before this view is bound to it), so the field takes it over then,
    // and again whenever the view-model replaces the text.
    function showValue(text, cursor) {
        field.applying = true
        field.text = text
        field.cursorPosition = Math.min(cursor, field.length)
        field.applying = false
    }
    function showComposerValue() {
        showValue(composer ? composer.text : "", composer ? composer.cursorPosition : 0)
    }
    onComposerChanged: showComposerValue()

    Connections {
        target: panel.composer
        function onTextReplaced(text, cursor) { panel.showValue(text, cursor) }
        function onToastRequested(text) { panel.toastRequested(text) }
        function onShortcutsRequested() { panel.openShortcuts() }
    }

    Component.onCompleted: {
        showComposerValue()
        field.forceActiveFocus()
    }
}
