import QtQuick
import Tamiro

// The 28-pixel caption strip of the frameless window for the screens outside the shell: drag to
// move, double-click to maximise or restore, the three caption buttons on the right. The
// content fills the window below it.
Item {
    id: bar

    default property alias content: body.data
    readonly property alias controller: windowController

    WindowController {
        id: windowController
        window: bar.Window.window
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
            anchors.right: parent.right
            anchors.top: parent.top
            controller: windowController
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: strip.bottom; bottom: parent.bottom }
    }
}
