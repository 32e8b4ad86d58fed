import QtQuick
import QtQuick.Controls
import Tamiro

// One 46 x 28 caption button: transparent, a faint dark tint when hovered (close: red with a
// white glyph), tooltip after 500 ms.
Item {
    id: button

    property string toolTipText
    property bool danger: false
    // "minimize", "maximize", "restore" or "close"
    property string glyph
    property real glyphSize: 16
    signal activated()

    readonly property bool hovered: hover.hovered
    readonly property color glyphColor: danger && hovered ? "white" : Theme.primary

    width: 46
    height: 28

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: !button.hovered ? "transparent"
             : button.danger ? Theme.captionCloseHover : Qt.rgba(0, 0, 0, 0.08)
    }

    Item {
        width: button.glyphSize
        height: button.glyphSize
        anchors.centerIn: parent

        // minimise: a bar
        Rectangle {
            visible: button.glyph === "minimize"
            anchors.centerIn: parent
            width: parent.width * 0.625
            height: 1
            color: button.glyphColor
        }
        // maximise: a square
        Rectangle {
            visible: button.glyph === "maximize"
            anchors.centerIn: parent
            width: parent.width * 0.625
            height: width
            color: "transparent"
            border.color: button.glyphColor
            border.width: 1
        }
        // restore: two overlapping squares (the back one only shows its top and right edges)
        Item {
            visible: button.glyph === "restore"
            anchors.fill: parent
            Rectangle {
                x: parent.width * 0.3
                y: parent.height * 0.1
                width: parent.width * 0.6
                height: 1
                color: button.glyphColor
            }
            Rectangle {
                x: parent.width * 0.9 - 1
                y: parent.height * 0.1
                width: 1
                height: parent.height * 0.6
                color: button.glyphColor
            }
            Rectangle {
                x: parent.width * 0.1
                y: parent.height * 0.3
                width: parent.width * 0.6
                height: width
                color: "transparent"
                border.color: button.glyphColor
                border.width: 1
            }
        }
        // close: a cross
        Repeater {
            model: button.glyph === "close" ? [45, -45] : []
            Rectangle {
                required property var modelData
                anchors.centerIn: parent
                width: parent.width * 0.8
                height: 1
                rotation: modelData
                antialiasing: true
                color: button.glyphColor
            }
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.activated()
    }

    ToolTip.text: toolTipText
    ToolTip.visible: hovered && toolTipText !== ""
    ToolTip.delay: 500
}
