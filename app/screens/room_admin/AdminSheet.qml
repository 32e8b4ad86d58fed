import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// A modal panel over the conversation: a centred dialog at most 560 wide in a wide window, a
// sheet from the bottom edge with rounded top corners in a narrow one. `body` is the panel's
// content under its drag handle; the panel shows its notices in its own snackbar.
Popup {
    id: sheet

    // How tall the panel would like to be (it never leaves the window).
    property real preferredHeight: parent ? parent.height * 0.85 : 600
    readonly property bool wide: parent ? parent.width >= 800 : true
    default property alias body: content.data

    function showNotice(text, durationMs) {
        snackbar.show(text, durationMs)
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? (wide ? Math.min(560, parent.width - 48) : parent.width) : 560
    height: parent ? Math.min(preferredHeight, parent.height - (wide ? 48 : 24)) : 600
    x: parent ? (wide ? (parent.width - width) / 2 : 0) : 0
    y: parent ? (wide ? (parent.height - height) / 2 : parent.height - height) : 0

    background: Rectangle {
        radius: 16
        color: "white"
        // The bottom sheet's lower corners are square.
        Rectangle {
            visible: !sheet.wide
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            color: "white"
        }
    }

    contentItem: Item {
        Rectangle {
            id: handle
            objectName: "dragHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 36
            height: 4
            radius: 2
            color: "#D0D5D8"
        }
        Item {
            id: content
            anchors { left: parent.left; right: parent.right; top: handle.bottom; bottom: parent.bottom }
            anchors.topMargin: 8
        }
        Snackbar {
            id: snackbar
            objectName: "sheetSnackbar"
            maximumWidth: 480
        }
    }
}
