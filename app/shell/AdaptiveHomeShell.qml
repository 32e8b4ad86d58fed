import QtQuick
import Tamiro
import "narrow"

// The frame around every signed-in page: the desktop shell from 800 pixels of width, the narrow
// shell below. Crossing the threshold disposes one shell and starts the other; the page of the
// route (an open conversation with its draft and scroll position included) is kept and moved
// into the new shell, and the new shell's session takes over the old one's channels.
Item {
    id: adaptive

    property var router
    // The shared state container to work in; null: the application's.
    property QtObject container: null

    readonly property bool wide: width >= 800
    // The shell on screen (HomeShellDesktop or HomeShell).
    property Item shell: null
    readonly property Item desktopShell: shell && shell.objectName === "homeShellDesktop" ? shell : null
    readonly property Item narrowShell: shell && shell.objectName === "homeShell" ? shell : null
    readonly property alias page: page

    function showShell() {
        const previous = adaptive.shell
        if (previous && previous.wide === adaptive.wide)
            return
        // Keep the page while the old shell goes.
        page.parent = adaptive
        const next = (adaptive.wide ? desktopComponent : narrowComponent).createObject(adaptive, {
            "router": adaptive.router,
            "container": adaptive.container,
            "predecessor": previous ? previous.viewModel : null
        })
        next.anchors.fill = adaptive
        page.parent = next.pageSlot
        adaptive.shell = next
        if (previous)
            previous.destroy()
    }

    // Only once the width is known, so a wide window never starts a narrow shell first.
    onWidthChanged: if (width > 0) showShell()
    Component.onCompleted: if (width > 0) showShell()

    Component {
        id: desktopComponent
        HomeShellDesktop {
            readonly property bool wide: true
        }
    }
    Component {
        id: narrowComponent
        HomeShell {
            readonly property bool wide: false
        }
    }

    ShellPage {
        id: page
        objectName: "shellPage"
        anchors.fill: parent
        router: adaptive.router
        container: adaptive.container
        onNotice: (text, durationMs) => {
            if (adaptive.shell)
                adaptive.shell.showNotice(text, durationMs)
        }
    }
}
