import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// What opening an attachment shows until the attachment viewer exists: its kind, name and
// size.
Dialog {
    id: dialog

    property var attachment: ({})

    function show(value) {
        attachment = value || ({})
        open()
    }

    title: attachment.name || ""
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 20

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
    }
    contentItem: Row {
        spacing: 12
        Rectangle {
            width: 56
            height: 56
            radius: 10
            color: dialog.attachment.iconBackground || "#E3E8EA"
            IconImage {
                anchors.centerIn: parent
                source: "qrc:/qt/qml/Tamiro/assets/icons/" + (dialog.attachment.icon || "attachment-file") + ".svg"
                sourceSize: Qt.size(30, 30)
                color: dialog.attachment.iconColor || "#5C6E72"
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: "placeholderName"
                width: Math.min(implicitWidth, 320)
                text: dialog.attachment.name || ""
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideMiddle
            }
            Text {
                visible: text !== ""
                text: dialog.attachment.sizeText || ""
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 12
            }
        }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        rightPadding: 20
        bottomPadding: 16
        DialogButton {
            text: "閉じる"
            onClicked: dialog.close()
        }
    }
}
