import QtQuick
import QtQuick.Controls
import Tamiro

// A dialog's button: flat text, or filled in a colour with white text.
Button {
    id: control

    property bool filled: false
    property color fillColor: Theme.accent

    implicitHeight: 36
    leftPadding: 16
    rightPadding: 16
    hoverEnabled: true

    background: Rectangle {
        radius: 8
        color: control.filled
            ? (control.enabled ? (control.down ? Qt.darker(control.fillColor, 1.1) : control.fillColor)
                               : Qt.rgba(0, 0, 0, 0.12))
            : (control.down ? Qt.rgba(0, 0, 0, 0.08) : control.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent")
    }
    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        color: control.filled ? "white" : (control.enabled ? Theme.textButton : Theme.hintText)
        font.pixelSize: 14
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
