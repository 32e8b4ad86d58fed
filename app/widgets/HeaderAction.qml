import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro

// A labelled header button: a small icon, a short label and, when given, a count in a grey pill.
AbstractButton {
    id: control

    property string iconName
    property int count: -1

    implicitHeight: 32
    implicitWidth: content.implicitWidth + 16
    hoverEnabled: true

    background: Rectangle {
        radius: 8
        color: control.down ? Qt.rgba(0, 0, 0, 0.08)
             : control.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
    }
    contentItem: Item {
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 4
            IconImage {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/qt/qml/Tamiro/assets/icons/" + control.iconName + ".svg"
                sourceSize: Qt.size(16, 16)
                color: Theme.secondaryText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                textFormat: Text.PlainText
                color: Theme.primary
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Rectangle {
                objectName: "countPill"
                visible: control.count >= 0
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(height, countText.implicitWidth + 10)
                height: 16
                radius: 8
                color: Theme.chip
                Text {
                    id: countText
                    anchors.centerIn: parent
                    text: control.count
                    textFormat: Text.PlainText
                    color: Theme.chipText
                    font.pixelSize: 10
                    font.bold: true
                }
            }
        }
    }
}
