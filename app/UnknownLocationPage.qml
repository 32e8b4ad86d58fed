import QtQuick
import QtQuick.Controls
import Tamiro

// Shown for a location that matches no route; leads back to the room list.
Rectangle {
    id: page

    property string location
    signal backRequested()

    color: Theme.pageBackground

    WindowsCaptionBar {
        anchors.fill: parent

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 480)
            spacing: 16

            Text {
                objectName: "message"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "ページが見つかりません"
                color: Theme.text
                font.pixelSize: 18
                font.bold: true
            }
            Text {
                objectName: "location"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
                text: page.location
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 12
            }
            Button {
                id: back
                objectName: "backButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "ルーム一覧へ戻る"
                onClicked: page.backRequested()
                background: Rectangle {
                    implicitHeight: 40
                    implicitWidth: 160
                    radius: Theme.buttonRadius
                    color: back.down ? Qt.darker(Theme.primary, 1.2) : Theme.primary
                }
                contentItem: Text {
                    text: back.text
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
