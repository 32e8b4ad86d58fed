import QtQuick
import Tamiro

// The title band above a narrow list: a small bold grey label on light grey, a line below.
Rectangle {
    id: header

    property string text

    implicitHeight: 32
    color: "#F1F3F4"

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: header.text
        color: Theme.secondaryText
        font.pixelSize: 12
        font.bold: true
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.divider
    }
}
