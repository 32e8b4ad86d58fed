import QtQuick
import Tamiro

// A system message: its text in small grey type, centred between two thin rules.
Item {
    id: line

    property string text

    implicitHeight: label.implicitHeight + 16

    Rectangle {
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, label.x - 8 - x)
        height: 1
        color: Theme.divider
    }
    Text {
        id: label
        objectName: "systemText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 32 - 48)
        text: line.text
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: 11
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        x: label.x + label.width + 8
        width: Math.max(0, parent.width - 16 - x)
        height: 1
        color: Theme.divider
    }
}
