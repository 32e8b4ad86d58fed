import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.impl
import Tamiro
import "sidebar_palette.js" as Palette

// A link of the sidebar (notification settings, version check) with an optional red dot.
Item {
    id: link

    property url icon
    property string label
    property bool selected: false
    property bool dot: false
    signal tapped()

    implicitHeight: 30

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 6
        color: link.selected ? Palette.highlight : hover.hovered ? Palette.subtleHover : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 16
        spacing: 8
        IconImage {
            source: link.icon
            sourceSize: Qt.size(16, 16)
            color: link.selected ? "white" : Palette.lightText
        }
        Text {
            text: link.label
            textFormat: Text.PlainText
            color: link.selected ? "white" : Palette.lightText
            font.pixelSize: 13
            font.weight: link.selected ? Font.Bold : Font.Medium
            elide: Text.ElideRight
        }
        Rectangle {
            objectName: "updateDot"
            visible: link.dot
            width: 8
            height: 8
            radius: 4
            color: Theme.danger
        }
        Item { Layout.fillWidth: true }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: link.tapped()
    }
}
