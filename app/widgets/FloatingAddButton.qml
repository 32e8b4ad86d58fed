import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro

// The round add button at the lower right of a narrow list, with its tooltip.
AbstractButton {
    id: control

    property string tooltip

    width: 56
    height: 56
    hoverEnabled: true
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.text: tooltip
    ToolTip.delay: 400
    Accessible.name: tooltip

    background: Rectangle {
        radius: 16
        color: control.down ? Qt.darker(Theme.accent, 1.15)
             : control.hovered ? Qt.lighter(Theme.accent, 1.08) : Theme.accent
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 2
            z: -1
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, 0.18)
        }
    }
    contentItem: Item {
        IconImage {
            anchors.centerIn: parent
            source: "qrc:/qt/qml/Tamiro/assets/icons/add.svg"
            sourceSize: Qt.size(24, 24)
            color: "white"
        }
    }
}
