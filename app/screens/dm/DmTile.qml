import QtQuick
import QtQuick.Layouts
import Tamiro
import "../../widgets"

// One direct message in the narrow DM list: the partner's avatar with presence (a group DM
// shows its initial), the name with the last message's relative time, the second line and
// the unread badge. Unread rows are highlighted.
Rectangle {
    id: tile

    property var roomId
    property string displayName
    property string avatarUrl
    property bool online: false
    property bool hasUnread: false
    property string badgeText
    property string subtitle
    property string relativeTime

    signal tapped()

    objectName: "dmTile-" + roomId
    implicitHeight: 60
    color: hasUnread ? Theme.cream : "white"

    Rectangle {
        objectName: "unreadBar"
        visible: tile.hasUnread
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: 3
        color: Theme.accent
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        UserAvatar {
            objectName: "dmTileAvatar"
            diameter: 36
            name: tile.displayName
            imageUrl: tile.avatarUrl
            online: tile.online
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "dmName"
                    Layout.fillWidth: true
                    text: tile.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.text
                    font.pixelSize: 14
                    font.weight: tile.hasUnread ? Font.ExtraBold : Font.DemiBold
                }
                Text {
                    objectName: "dmTime"
                    visible: tile.relativeTime !== ""
                    text: tile.relativeTime
                    color: tile.hasUnread ? "#8A6A1F" : Theme.secondaryText // dark gold when unread
                    font.pixelSize: 10
                    font.bold: tile.hasUnread
                }
            }
            Text {
                objectName: "dmSubtitle"
                Layout.fillWidth: true
                visible: tile.subtitle !== ""
                text: tile.subtitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.secondaryText
                font.pixelSize: 11
            }
        }
        CountBadge {
            objectName: "unreadBadge"
            text: tile.hasUnread ? tile.badgeText : ""
        }
    }

    TapHandler {
        onTapped: tile.tapped()
    }
}
