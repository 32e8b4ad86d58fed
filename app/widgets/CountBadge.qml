import QtQuick
import Tamiro

// A red pill with a count ("99+" and the like come ready from the view-model); hidden while
// the text is empty.
Rectangle {
    id: badge

    property string text
    property int pixelSize: 10

    visible: text !== ""
    implicitWidth: Math.max(implicitHeight, label.implicitWidth + 10)
    implicitHeight: pixelSize + 8
    radius: height / 2
    color: Theme.danger

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        color: "white"
        font.pixelSize: badge.pixelSize
        font.bold: true
    }
}
