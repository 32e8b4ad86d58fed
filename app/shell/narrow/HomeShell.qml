import QtQuick
import Tamiro

// The signed-in frame of a narrow window: the app bar (not in a room, which has its own header),
// the page of the current route (handed in by AdaptiveHomeShell) and the bottom navigation.
// Its session does the same background work as the desktop's, badging as the mobile shell,
// without toasts and without reloading the lists after the first frame.
Rectangle {
    id: shell
    objectName: "homeShell"

    property var router
    property QtObject container: null
    // The session of the shell this one replaces (see ShellSessionState.predecessor).
    property ShellSessionState predecessor: null
    property ShellSessionState viewModel: ShellSessionState {
        container: shell.container
        badgeLogTag: "Badge/Mobile"
        showsToasts: false
        predecessor: shell.predecessor
    }
    property NarrowShellState frameState: NarrowShellState {
        container: shell.container
    }
    readonly property alias pageSlot: pageSlot
    readonly property alias appBar: appBar

    color: "white"

    NarrowAppBar {
        id: appBar
        objectName: "appBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: shell.frameState.showAppBar
        height: visible ? implicitHeight : 0
        viewModel: shell.frameState
    }

    Item {
        id: pageSlot
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: nav.top }
        clip: true
    }

    BottomNavigation {
        id: nav
        objectName: "bottomNavigation"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        viewModel: shell.frameState
    }
}
