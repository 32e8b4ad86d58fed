import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl

// A file the app cannot show: a large file icon and the same save and share the title bar
// offers.
Item {
    id: preview

    signal saveRequested()
    signal shareRequested()

    Column {
        anchors.centerIn: parent
        spacing: 16

        IconImage {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/qt/qml/Tamiro/assets/icons/attachment-file.svg"
            sourceSize: Qt.size(96, 96)
            color: "#9E9E9E"
        }
        Text {
            objectName: "otherMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "このファイル は アプリ内で プレビュー できません"
            color: "#BDBDBD"
            font.pointSize: 13
        }
        Button {
            id: save
            objectName: "otherSave"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "ダウンロード"
            contentItem: Row {
                spacing: 8
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Tamiro/assets/icons/chat-download.svg"
                    sourceSize: Qt.size(20, 20)
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: save.text
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 14
                    font.bold: true
                }
            }
            leftPadding: 24
            rightPadding: 24
            background: Rectangle {
                implicitWidth: 160
                implicitHeight: 40
                radius: 20
                color: save.down ? "#1E4FB8" : "#2962FF"
            }
            onClicked: preview.saveRequested()
        }
        Button {
            id: share
            objectName: "otherShare"
            anchors.horizontalCenter: parent.horizontalCenter
            flat: true
            text: "共有"
            contentItem: Row {
                spacing: 8
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Tamiro/assets/icons/share.svg"
                    sourceSize: Qt.size(20, 20)
                    color: "#82B1FF"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: share.text
                    textFormat: Text.PlainText
                    color: "#82B1FF"
                    font.pixelSize: 14
                }
            }
            leftPadding: 20
            rightPadding: 20
            background: Rectangle {
                implicitWidth: 120
                implicitHeight: 40
                radius: 20
                color: share.down ? Qt.rgba(1, 1, 1, 0.15)
                     : share.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            }
            onClicked: preview.shareRequested()
        }
    }
}
