import QtQuick
import Tamiro

// A transient message floating at the bottom centre of its parent.
Rectangle {
    id: snackbar

    property alias text: label.text

    function show(message, durationMs) {
        label.text = message
        hideTimer.interval = durationMs > 0 ? durationMs : 4000
        snackbar.visible = true
        hideTimer.restart()
    }

    visible: false
    z: 100
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 24
    width: Math.min(label.implicitWidth + 32, parent.width - 32)
    height: label.implicitHeight + 24
    radius: 6
    color: Theme.snackBarBackground

    Text {
        id: label
        objectName: "snackbarText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, snackbar.parent.width - 64)
        color: Theme.snackBarText
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }

    Timer {
        id: hideTimer
        onTriggered: snackbar.visible = false
    }
}
