import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.impl
import Tamiro
import "sidebar_palette.js" as Palette

// The current tenant: its logo (or a building), its name and host, and the switch to the
// other tenants with their unread count.
Item {
    id: tile

    required property SidebarState sidebarState
    signal tapped()

    implicitHeight: 52

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 8
        color: hover.hovered ? Palette.subtleHover : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10

        Rectangle {
            objectName: "tenantLogo"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            radius: 8
            color: "#2F3B3E"
            clip: true
            readonly property bool showsImage: tile.sidebarState.tenantLogoUrl !== ""
                                               && logo.status !== Image.Error
            Image {
                id: logo
                anchors.fill: parent
                source: tile.sidebarState.tenantLogoUrl
                fillMode: Image.PreserveAspectCrop
                visible: parent.showsImage
            }
            IconImage {
                anchors.centerIn: parent
                visible: !parent.showsImage
                source: "qrc:/qt/qml/Tamiro/assets/icons/building.svg"
                sourceSize: Qt.size(18, 18)
                color: Palette.lightText
            }
        }

        Column {
            Layout.fillWidth: true
            spacing: 1
            Text {
                objectName: "tenantName"
                width: parent.width
                text: tile.sidebarState.tenantName
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                objectName: "tenantHost"
                width: parent.width
                visible: tile.sidebarState.hasTenant
                text: tile.sidebarState.tenantHost
                textFormat: Text.PlainText
                color: Palette.searchText
                font.pixelSize: 11
                elide: Text.ElideRight
            }
        }

        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            IconImage {
                anchors.centerIn: parent
                source: "qrc:/qt/qml/Tamiro/assets/icons/swap.svg"
                sourceSize: Qt.size(18, 18)
                color: Palette.lightText
            }
            Rectangle {
                objectName: "tenantBadge"
                visible: tile.sidebarState.otherTenantsUnread > 0
                x: parent.width - width / 2 - 2
                y: -6
                height: 16
                width: Math.max(16, badgeText.implicitWidth + 8)
                radius: 8
                color: Theme.danger
                Text {
                    id: badgeText
                    objectName: "tenantBadgeText"
                    anchors.centerIn: parent
                    text: tile.sidebarState.otherTenantsBadge
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 10
                    font.bold: true
                }
            }
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: tile.tapped()
    }
}
