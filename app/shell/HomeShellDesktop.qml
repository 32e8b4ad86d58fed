import QtQuick
import Tamiro
import "../widgets"

// The signed-in desktop frame: the sidebar on the left, the page of the current route (handed
// in by AdaptiveHomeShell) on the right below the 28-pixel caption strip (drag to move,
// double-click to maximise or restore, caption buttons at the right). The view-model does the
// background work while it exists.
Rectangle {
    id: shell
    objectName: "homeShellDesktop"

    property var router
    property QtObject container: null
    // The session of the shell this one replaces (see ShellSessionState.predecessor).
    property ShellSessionState predecessor: null
    // The session's background work; this shell badges as the desktop, shows toasts and
    // reloads the lists once its first frame is up.
    property ShellSessionState viewModel: ShellSessionState {
        container: shell.container
        window: shell.Window.window
        badgeLogTag: "Badge/Desktop"
        showsToasts: true
        predecessor: shell.predecessor
    }
    readonly property alias sidebar: sidebar
    // Where the adaptive shell puts the page of the route.
    readonly property alias pageSlot: pageSlot

    color: "white"

    Sidebar {
        id: sidebar
        objectName: "sidebar"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        container: shell.container
        onNotice: (text, durationMs) => snackbar.show(text, durationMs)
    }

    Item {
        id: pageSlot
        anchors { left: sidebar.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        anchors.topMargin: 28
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
