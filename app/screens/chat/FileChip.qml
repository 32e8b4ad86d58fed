import QtQuick
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// A file waiting to be sent: paper clip, name (cut at 160 pixels) and a remove button.
Rectangle {
    id: chip

    property string name

    signal removeRequested()

    implicitWidth: row.implicitWidth + 12
    height: 28
    radius: 14
    color: "#F5F7F8"
    border.color: Theme.cardBorder
    border.width: 1

    Row {
        id: row
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/qt/qml/Tamiro/assets/icons/chat-attach.svg"
            sourceSize: Qt.size(14, 14)
            color: Theme.secondaryText
        }
        Text {
            objectName: "fileChipName"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 160)
            text: chip.name
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        ActIcon {
            objectName: "fileChipRemove"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            iconName: "chat-close"
            onClicked: chip.removeRequested()
        }
    }
}
