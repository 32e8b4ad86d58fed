import QtQuick
import QtQuick.Controls.impl
import Tamiro

// The pane the room and DM lists show on a wide window while no conversation is open.
Rectangle {
    id: pane

    property string message: "左のサイドバーから グループチャット / DM を選んでください"

    color: Theme.surface

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 12

        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/qt/qml/Tamiro/assets/icons/forum.svg"
            sourceSize: Qt.size(64, 64)
            color: Theme.mutedIcon
        }
        Text {
            objectName: "title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "タミロへようこそ"
            color: Theme.text
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            objectName: "message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: pane.message
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 13
        }
    }
}
