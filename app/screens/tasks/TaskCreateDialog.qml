import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// "タスク追加": title, optional details, an optional due time (a date and then a time), and
// create. Made afresh for each opening; while the service is asked both buttons wait. A
// failure shows a notice and keeps everything as typed.
Dialog {
    id: dialog

    property double roomId: 0
    property string filter: "open"
    readonly property TaskCreateDialogState viewModel: TaskCreateDialogState {
        roomId: dialog.roomId
        filter: dialog.filter
    }
    readonly property alias titleField: titleInput.field
    readonly property alias bodyField: bodyInput
    readonly property alias duePicker: picker

    objectName: "taskCreateDialog"
    modal: true
    focus: true
    width: 320
    anchors.centerIn: Overlay.overlay
    title: "タスク追加"
    closePolicy: viewModel.busy ? Popup.NoAutoClose
                                : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20
    topPadding: 8

    background: Rectangle {
        radius: 12
        color: "white"
    }
    header: Text {
        leftPadding: 20
        topPadding: 20
        text: dialog.title
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 18
        font.bold: true
    }

    Connections {
        target: dialog.viewModel
        function onCreated() { dialog.close() }
        function onNotice(text, durationMs) { snackbar.show(text, durationMs) }
    }

    contentItem: Column {
        spacing: 10

        LabeledField {
            id: titleInput
            objectName: "titleField"
            width: parent.width
            label: "タイトル"
            maximumLength: 200
        }

        Column {
            width: parent.width
            spacing: 2
            Text {
                text: "詳細 (任意)"
                color: bodyInput.activeFocus ? Theme.textButton : Theme.secondaryText
                font.pixelSize: 12
            }
            TextArea {
                id: bodyInput
                objectName: "bodyField"
                width: parent.width
                // Three lines of text.
                height: Math.max(implicitHeight, 3 * font.pixelSize * 1.5 + topPadding + bottomPadding)
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14
                selectByMouse: true
                // TextArea has no length limit of its own.
                onTextChanged: if (length > 2000) remove(2000, length)
                background: Rectangle {
                    radius: 8
                    color: "white"
                    border.color: bodyInput.activeFocus ? Theme.accent : Theme.inputBorder
                    border.width: bodyInput.activeFocus ? Theme.inputFocusedBorderWidth : 1
                }
            }
        }

        AbstractButton {
            id: dueRow
            objectName: "dueRow"
            width: parent.width
            implicitHeight: 40
            hoverEnabled: true
            enabled: !dialog.viewModel.busy
            onClicked: picker.start()
            background: Rectangle {
                radius: 8
                color: dueRow.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
            }
            contentItem: Item {
                IconImage {
                    id: calendarIcon
                    x: 4
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Tamiro/assets/icons/calendar.svg"
                    sourceSize: Qt.size(20, 20)
                    color: Theme.secondaryText
                }
                Text {
                    objectName: "dueChoice"
                    anchors.left: calendarIcon.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.viewModel.dueText
                    textFormat: Text.PlainText
                    color: dialog.viewModel.hasDue ? Theme.text : Theme.secondaryText
                    font.pixelSize: 14
                }
                ActIcon {
                    objectName: "clearDue"
                    visible: dialog.viewModel.hasDue
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "chat-close"
                    tooltip: "期限をクリア"
                    onClicked: dialog.viewModel.clearDue()
                }
            }
        }
    }

    footer: Item {
        implicitHeight: 56
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            DialogButton {
                objectName: "cancelButton"
                text: "キャンセル"
                enabled: !dialog.viewModel.busy
                onClicked: dialog.close()
            }
            DialogButton {
                objectName: "createButton"
                text: dialog.viewModel.busy ? "作成中..." : "作成"
                filled: true
                enabled: !dialog.viewModel.busy
                onClicked: dialog.viewModel.submit(titleInput.field.text, bodyInput.text)
            }
        }
    }

    DateTimePicker {
        id: picker
        objectName: "duePicker"
        onPicked: function(dateTime) { dialog.viewModel.setDue(dateTime) }
    }

    // Above the dialog's dimmed backdrop.
    Snackbar {
        id: snackbar
        objectName: "dialogSnackbar"
        parent: Overlay.overlay
    }
}
