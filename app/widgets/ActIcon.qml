import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl

// One button of a message's action bar: a 16-pixel icon with a tooltip.
AbstractButton {
    id: control

    property string iconName
    property string tooltip
    property bool active: false
    property bool danger: false

    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true

    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.text: tooltip
    ToolTip.delay: 400

    background: Rectangle {
        radius: 6
        color: control.down ? Qt.rgba(0, 0, 0, 0.08)
             : control.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
    }
    contentItem: Item {
        IconImage {
            anchors.centerIn: parent
            source: "qrc:/qt/qml/Tamiro/assets/icons/" + control.iconName + ".svg"
            sourceSize: Qt.size(16, 16)
            color: control.danger ? "#DC2626" : (control.active ? "#A37E36" : "#3A4649")
        }
    }
}
