import QtQuick
import Tamiro
import "../widgets"

// The signed-in desktop frame: the sidebar on the left, the page of the current route on the
// right below the 28-pixel caption strip (drag to move, double-click to maximise or restore,
// caption buttons at the right). The view-model does the background work while it exists.
Rectangle {
    id: shell

    property var router
    property QtObject container: null
    // The session's background work; this shell badges as the desktop, shows toasts and
    // reloads the lists once its first frame is up.
    property ShellSessionState viewModel: ShellSessionState {
        container: shell.container
        window: shell.Window.window
        badgeLogTag: "Badge/Desktop"
        showsToasts: true
    }
    readonly property alias sidebar: sidebar
    readonly property alias page: page

    color: "white"

    Sidebar {
        id: sidebar
        objectName: "sidebar"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        container: shell.container
        onNotice: (text, durationMs) => snackbar.show(text, durationMs)
    }

    ShellPage {
        id: page
        objectName: "shellPage"
        anchors { left: sidebar.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        anchors.topMargin: 28
        router: shell.router
        onNotice: (text, durationMs) => snackbar.show(text, durationMs)
    }

    WindowController {
        id: windowController
        window: shell.Window.window
    }

    Item {
        id: strip
        objectName: "captionStrip"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 28

        DragHandler {
            target: null
            onActiveChanged: if (active) windowController.startMove()
        }
        TapHandler {
            onDoubleTapped: windowController.toggleMaximized()
        }

        CaptionButtons {
            objectName: "captionButtons"
            anchors.right: parent.right
            anchors.top: parent.top
            controller: windowController
        }
    }

    Snackbar {
        id: snackbar
        objectName: "snackbar"
    }
}
