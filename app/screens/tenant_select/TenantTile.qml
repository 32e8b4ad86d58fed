import QtQuick
import QtQuick.Controls.impl
import Tamiro

// One tenant: logo, name and host, unread pill, role chip, chevron. The whole tile is one tap
// target; tenants with unread messages are highlighted.
Rectangle {
    id: tile

    required property string code
    required property string name
    required property string hostText
    required property string logoUrl
    required property string unreadText
    required property string roleLabel
    required property bool owner
    required property bool highlighted
    signal tapped()

    implicitHeight: 64
    radius: 12
    color: highlighted ? Theme.cream : Theme.surface
    border.color: highlighted ? Theme.gold : Theme.cardBorder
    border.width: highlighted ? 1.2 : 1

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: Qt.rgba(0, 0, 0, tapArea.pressed ? 0.06 : (hover.hovered ? 0.03 : 0))
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 10
        spacing: 12

        Rectangle {
            objectName: "logoBox"
            width: 40
            height: 40
            radius: 6
            anchors.verticalCenter: parent.verticalCenter
            color: "#EEF1F2"

            RemoteImage {
                id: logo
                objectName: "logoImage"
                anchors.fill: parent
                radius: 6
                sourceSize: Qt.size(width * Screen.devicePixelRatio,
                                    height * Screen.devicePixelRatio)
                source: tile.logoUrl
                visible: status === RemoteImage.Ready
            }
            IconImage {
                objectName: "buildingIcon"
                anchors.centerIn: parent
                visible: !logo.visible
                source: "qrc:/qt/qml/Tamiro/assets/icons/building.svg"
                sourceSize: Qt.size(22, 22)
                color: Theme.secondaryText
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40 - 12 * 4 - trailing.width
            spacing: 2

            Text {
                objectName: "tenantName"
                width: parent.width
                text: tile.name
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 15
                font.weight: tile.highlighted ? Font.ExtraBold : Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "tenantHost"
                width: parent.width
                text: tile.hostText
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 11
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Row {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Rectangle {
                objectName: "unreadPill"
                visible: tile.unreadText !== ""
                anchors.verticalCenter: parent.verticalCenter
                height: 20
                width: Math.max(height, pillText.implicitWidth + 12)
                radius: height / 2
                color: Theme.danger
                Text {
                    id: pillText
                    anchors.centerIn: parent
                    text: tile.unreadText
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 11
                    font.bold: true
                }
            }
            Rectangle {
                objectName: "roleChip"
                anchors.verticalCenter: parent.verticalCenter
                height: 22
                width: chipText.implicitWidth + 16
                radius: 11
                color: tile.owner ? Theme.ownerChip : Theme.chip
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: tile.roleLabel
                    textFormat: Text.PlainText
                    color: tile.owner ? Theme.ownerChipText : Theme.chipText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
            IconImage {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/qt/qml/Tamiro/assets/icons/chevron_right.svg"
                sourceSize: Qt.size(20, 20)
                color: Theme.secondaryText
            }
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        id: tapArea
        onTapped: tile.tapped()
    }
}
