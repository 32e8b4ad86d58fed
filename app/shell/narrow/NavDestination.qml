import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// One destination of the bottom navigation: its icon in a pill while selected, a count badge
// over the icon's corner, and the label, always shown.
AbstractButton {
    id: control

    property string iconName
    property bool selected: false
    property string badgeText

    Accessible.name: text
    hoverEnabled: true

    contentItem: Item {
        Rectangle {
            id: indicator
            objectName: "navIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 56
            height: 28
            radius: 14
            color: control.selected ? Theme.navigationIndicator
                 : control.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
            IconImage {
                anchors.centerIn: parent
                source: "qrc:/qt/qml/Tamiro/assets/icons/" + control.iconName + ".svg"
                sourceSize: Qt.size(22, 22)
                color: control.selected ? Theme.navigationSelected : Theme.navigationOther
            }
            CountBadge {
                objectName: "navBadge"
                x: parent.width / 2 + 4
                y: -4
                text: control.badgeText
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: indicator.bottom
            anchors.topMargin: 4
            text: control.text
            color: control.selected ? Theme.navigationSelected : Theme.navigationOther
            font.pixelSize: 12
            font.weight: control.selected ? Font.Bold : Font.Medium
        }
    }
}
