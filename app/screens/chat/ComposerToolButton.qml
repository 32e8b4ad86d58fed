import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro

// A flat composer button with a small icon and a label ("添付", "アンケート").
AbstractButton {
    id: control

    property string iconName

    implicitHeight: 30
    implicitWidth: content.implicitWidth + 14
    hoverEnabled: true

    background: Rectangle {
        radius: 6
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
                color: Theme.secondaryText
                font.pixelSize: 12
            }
        }
    }
}
