import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.impl
import Tamiro
import "sidebar_palette.js" as Palette

// One row of the sidebar's group and DM lists: a leading control, the label, then a star for
// favourites, a crossed-out bell when muted and the unread pill.
Item {
    id: row

    default property alias leading: leadingHolder.data
    property real leadingWidth: 18
    property string label
    property bool selected: false
    property bool hasUnread: false
    property bool favorite: false
    property bool muted: false
    property bool showBadge: false
    property string badgeText
    // Drawn raised while dragged (group rows).
    property bool raised: false
    readonly property bool hovered: hover.hovered
    readonly property color foreground: muted ? Palette.dimText
                                      : (selected || hasUnread) ? "white" : Palette.lightText
    signal tapped()

    implicitHeight: 30

    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 6
        color: row.selected ? Palette.highlight
             : row.raised ? Palette.hover
             : row.hovered ? Palette.subtleHover : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 16
        spacing: 8

        Item {
            id: leadingHolder
            Layout.preferredWidth: row.leadingWidth
            Layout.preferredHeight: row.leadingWidth
            Layout.alignment: Qt.AlignVCenter
        }
        Text {
            objectName: "rowLabel"
            Layout.fillWidth: true
            text: row.label
            textFormat: Text.PlainText
            color: row.foreground
            font.pixelSize: 13
            font.weight: row.selected || row.hasUnread ? Font.Bold : Font.Medium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        IconImage {
            objectName: "favoriteStar"
            visible: row.favorite
            source: "qrc:/qt/qml/Tamiro/assets/icons/star.svg"
            sourceSize: Qt.size(13, 13)
            color: Palette.star
        }
        IconImage {
            objectName: "mutedBell"
            visible: row.muted
            source: "qrc:/qt/qml/Tamiro/assets/icons/notifications_off.svg"
            sourceSize: Qt.size(13, 13)
            color: row.foreground
        }
        Rectangle {
            objectName: "unreadBadge"
            visible: row.showBadge
            Layout.preferredHeight: 16
            Layout.preferredWidth: Math.max(16, badgeLabel.implicitWidth + 10)
            radius: 8
            color: Theme.danger
            Text {
                id: badgeLabel
                objectName: "unreadBadgeText"
                anchors.centerIn: parent
                text: row.badgeText
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 10
                font.bold: true
            }
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.tapped()
    }
}
