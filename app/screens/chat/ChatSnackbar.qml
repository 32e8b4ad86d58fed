import QtQuick
import Tamiro

// A short, non-persistent message at the bottom of the conversation.
Rectangle {
    id: bar

    property int defaultDuration: 4000

    function show(message, duration) {
        label.text = message
        timer.interval = duration > 0 ? duration : defaultDuration
        timer.restart()
        visible = true
    }

    readonly property string text: label.text

    visible: false
    width: Math.min(560, label.implicitWidth + 32)
    height: label.implicitHeight + 20
    radius: 6
    color: Theme.snackBarBackground

    Text {
        id: label
        objectName: "snackbarText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, 528)
        color: Theme.snackBarText
        font.pixelSize: 13
        wrapMode: Text.Wrap
    }
    Timer {
        id: timer
        onTriggered: bar.visible = false
    }
}
