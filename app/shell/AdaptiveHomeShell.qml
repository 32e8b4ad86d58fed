import QtQuick
import Tamiro

// The frame around every signed-in page. A window at least 800 pixels wide gets the desktop
// shell; the narrow shell is not built yet, so narrower windows get the desktop shell as well
// (the host's minimum window size keeps the window wide anyway).
Item {
    id: adaptive

    property var router
    // The shared state container to work in; null: the application's.
    property QtObject container: null

    readonly property bool wide: width >= 800
    readonly property alias desktopShell: desktop

    HomeShellDesktop {
        id: desktop
        objectName: "homeShellDesktop"
        anchors.fill: parent
        router: adaptive.router
        container: adaptive.container
    }
}
