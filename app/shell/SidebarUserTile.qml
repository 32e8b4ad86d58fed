import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../widgets"
import "sidebar_palette.js" as Palette

// The signed-in user with the sign-out button.
Item {
    id: tile

    required property SidebarState sidebarState

    implicitHeight: 52

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Palette.divider
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 10
        spacing: 10

        UserAvatar {
            objectName: "userAvatar"
            diameter: 32
            name: tile.sidebarState.hasUser ? tile.sidebarState.userName : "?"
            imageUrl: tile.sidebarState.userAvatarUrl
        }
        Column {
            Layout.fillWidth: true
            spacing: 1
            Text {
                objectName: "userName"
                width: parent.width
                text: tile.sidebarState.userName
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 13
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                objectName: "userEmail"
                width: parent.width
                text: tile.sidebarState.userEmail
                textFormat: Text.PlainText
                color: Palette.searchText
                font.pixelSize: 11
                elide: Text.ElideRight
            }
        }
        Rectangle {
            id: logoutButton
            objectName: "logoutButton"
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            radius: 6
            color: logoutHover.hovered ? Palette.hover : "transparent"
            IconImage {
                anchors.centerIn: parent
                source: "qrc:/qt/qml/Tamiro/assets/icons/logout.svg"
                sourceSize: Qt.size(18, 18)
                color: Palette.lightText
            }
            HoverHandler {
                id: logoutHover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: tile.sidebarState.logout()
            }
            ToolTip.text: "ログアウト"
            ToolTip.visible: logoutHover.hovered
            ToolTip.delay: 500
        }
    }
}
