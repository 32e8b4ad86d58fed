import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// The keyboard shortcuts and slash commands ("/shortcuts").
Dialog {
    id: dialog

    title: ChatSupport.shortcutsTitle()
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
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
    contentItem: Text {
        objectName: "shortcutsText"
        text: ChatSupport.shortcutsText()
        color: Theme.text
        font.family: "monospace"
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        rightPadding: 20
        bottomPadding: 16
        DialogButton {
            objectName: "closeButton"
            text: "閉じる"
            onClicked: dialog.close()
        }
    }
}
