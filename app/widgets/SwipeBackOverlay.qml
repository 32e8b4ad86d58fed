import QtQuick
import QtQuick.Controls.impl
import Tamiro

// The left-edge swipe back of a narrow page: a 24-pixel strip over the page that takes
// sideways drags (taps still reach what lies under it). While dragging, a round back arrow
// follows the finger; letting go fast enough or far enough goes back.
Item {
    id: overlay

    signal back()

    readonly property alias dragging: area.dragging
    readonly property alias distance: area.distance

    width: 24
    anchors { left: parent ? parent.left : undefined; top: parent ? parent.top : undefined
              bottom: parent ? parent.bottom : undefined }
    z: 50

    SwipeBackArea {
        id: area
        objectName: "swipeBackArea"
        anchors.fill: parent
        enabled: overlay.enabled
        onBackRequested: overlay.back()
    }

    Rectangle {
        objectName: "swipeBackHint"
        readonly property real progress: area.progress
        visible: area.dragging && area.distance > 0
        width: 36
        height: 36
        radius: 18
        x: -width + progress * (width + 16)
        anchors.verticalCenter: parent.verticalCenter
        color: "white"
        border.color: Theme.divider
        opacity: 0.4 + 0.6 * progress
        IconImage {
            anchors.centerIn: parent
            source: "qrc:/qt/qml/Tamiro/assets/icons/chat-back.svg"
            sourceSize: Qt.size(20, 20)
            color: parent.progress >= 1 ? Theme.accent : Theme.secondaryText
        }
    }
}
