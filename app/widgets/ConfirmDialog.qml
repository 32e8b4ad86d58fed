import QtQuick
import QtQuick.Controls
import Tamiro

// A question before a destructive action: "キャンセル" and a red button named after the action.
// Only that button answers yes; closing the dialog any other way is no.
Dialog {
    id: dialog

    property string message
    property string confirmText: "削除"

    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    width: Math.min(420, parent ? parent.width - 48 : 420)
    padding: 20
    topPadding: 8

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
    }
    header: Text {
        objectName: "dialogTitle"
        text: dialog.title
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 17
        font.bold: true
        leftPadding: 20
        rightPadding: 20
        topPadding: 20
        bottomPadding: 4
        wrapMode: Text.Wrap
    }
    contentItem: Text {
        objectName: "dialogText"
        text: dialog.message
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        rightPadding: 20
        bottomPadding: 16
        topPadding: 4

        DialogButton {
            objectName: "confirmButton"
            text: dialog.confirmText
            filled: true
            fillColor: Theme.danger
            onClicked: {
                dialog.confirmed()
                dialog.close()
            }
        }
        DialogButton {
            objectName: "cancelButton"
            text: "キャンセル"
            onClicked: dialog.close()
        }
    }
}
