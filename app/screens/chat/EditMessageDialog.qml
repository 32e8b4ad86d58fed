import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// Editing an own message: the stored body (mention tokens as stored) in a multi-line field;
// "保存" gives the trimmed text, an empty one is no edit. Any other way out gives nothing.
Dialog {
    id: dialog

    property string initialBody

    signal saved(string body)

    title: "メッセージを編集"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    topPadding: 8

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
    }
    header: Text {
        text: dialog.title
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 17
        font.bold: true
        leftPadding: 20
        topPadding: 20
        bottomPadding: 4
    }
    contentItem: ScrollView {
        id: scroller
        implicitWidth: 480
        // Three to ten lines of 13-pixel text.
        implicitHeight: Math.min(Math.max(field.implicitHeight, 3 * 20 + 16), 10 * 20 + 16)
        TextArea {
            id: field
            objectName: "editField"
            text: dialog.initialBody
            wrapMode: TextEdit.Wrap
            font.pixelSize: 13
            selectByMouse: true
            focus: true
            background: Rectangle {
                radius: 8
                border.color: field.activeFocus ? Theme.accent : Theme.inputBorder
                border.width: field.activeFocus ? Theme.inputFocusedBorderWidth : 1
            }
        }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        rightPadding: 20
        bottomPadding: 16
        topPadding: 4
        DialogButton {
            objectName: "saveButton"
            text: "保存"
            filled: true
            onClicked: dialog.save()
        }
        DialogButton {
            objectName: "cancelButton"
            text: "キャンセル"
            onClicked: dialog.close()
        }
    }

    function save() {
        const text = field.text.trim()
        close()
        if (text !== "")
            saved(text)
    }

    onOpened: {
        field.forceActiveFocus()
        field.cursorPosition = field.length
    }
}
