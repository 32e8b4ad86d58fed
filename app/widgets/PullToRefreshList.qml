import QtQuick
import QtQuick.Controls

// A list that asks for a refresh when pulled down past its top and let go; a ring shows above
// the rows until `refreshing` goes false.
ListView {
    id: list

    // Set by the owner while the refreshed list is on its way.
    property bool refreshing: false
    // How far past the top a pull must go.
    property real pullDistance: 64
    readonly property bool pulledFar: -contentY + originY > pullDistance

    signal refreshRequested()

    clip: true
    boundsBehavior: Flickable.DragOverBounds
    boundsMovement: Flickable.StopAtBounds

    onDraggingChanged: {
        if (!dragging && pulledFar && !refreshing)
            refreshRequested()
    }

    BusyIndicator {
        objectName: "refreshIndicator"
        parent: list
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: 32
        height: 32
        z: 2
        running: list.refreshing || list.pulledFar
        visible: running
    }
}
