import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// One group in the narrow rooms list: "#" in a grey disc, the star of a favourite, the name
// and the last message's relative time, the bell-off of a muted room and the unread badge
// (never for a muted room). Unread rooms are highlighted, muted or not.
Rectangle {
    id: tile

    property var roomId
    property string displayName
    property bool hasUnread: false
    property bool muted: false
    property bool favorite: false
    property bool showBadge: false
    property string badgeText
    property string relativeTime

    signal tapped()

    objectName: "roomTile-" + roomId
    implicitHeight: 56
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
            diameter: 32
            name: tile.displayName
            label: "#"
            backgroundColor: "#ECEFF1"
            labelColor: Theme.secondaryText
        }
        IconImage {
            objectName: "favoriteStar"
            visible: tile.favorite
            Layout.rightMargin: -8
            source: "qrc:/qt/qml/Tamiro/assets/icons/star.svg"
            sourceSize: Qt.size(14, 14)
            color: "#F59E0B"
        }
        Text {
            objectName: "roomName"
            Layout.fillWidth: true
            text: tile.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: tile.muted ? Theme.secondaryText : Theme.text
            font.pixelSize: 14
            font.weight: tile.hasUnread ? Font.ExtraBold : Font.DemiBold
        }
        Text {
            objectName: "roomTime"
            visible: tile.relativeTime !== ""
            text: tile.relativeTime
            color: tile.hasUnread ? "#8A6A1F" : Theme.secondaryText // dark gold when unread
            font.pixelSize: 10
            font.bold: tile.hasUnread
        }
        IconImage {
            objectName: "mutedBell"
            visible: tile.muted
            source: "qrc:/qt/qml/Tamiro/assets/icons/notifications_off.svg"
            sourceSize: Qt.size(16, 16)
            color: Theme.mutedIcon
        }
        CountBadge {
            objectName: "unreadBadge"
            text: tile.showBadge ? tile.badgeText : ""
        }
    }

    TapHandler {
        onTapped: tile.tapped()
    }
}
