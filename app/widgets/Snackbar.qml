import QtQuick
import Tamiro

// A short, non-persistent message at the bottom centre of its parent (a user may anchor it
// elsewhere, as the conversation does above its composer). show(text, durationMs) takes what a
// view-model's notice(text, durationMs) carries: a duration of 0 means the default one.
Rectangle {
    id: snackbar

    // How long a notice stays when it names no duration.
    property int defaultDuration: 4000
    // The widest the bar grows; it also keeps 16 pixels clear of its parent's sides.
    property real maximumWidth: 560
    readonly property string text: label.text
    // How long the current notice stays.
    readonly property int duration: hideTimer.interval

    readonly property real availableWidth: Math.min(maximumWidth,
                                                    (parent ? parent.width : maximumWidth) - 32)

    function show(text, durationMs) {
        label.text = text
        hideTimer.interval = durationMs > 0 ? durationMs : defaultDuration
        visible = true
        hideTimer.restart()
    }

    visible: false
    z: 100
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 24
    width: Math.min(label.implicitWidth + 32, availableWidth)
    height: label.implicitHeight + 20
    radius: 6
    color: Theme.snackBarBackground

    Text {
        id: label
        objectName: "snackbarText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, snackbar.availableWidth - 32)
        color: Theme.snackBarText
        font.pixelSize: 13
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    Timer {
        id: hideTimer
        interval: snackbar.defaultDuration
        onTriggered: snackbar.visible = false
    }
}
