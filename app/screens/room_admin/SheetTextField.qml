import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro

// A one-line input of the administration sheets, with an optional icon in front.
TextField {
    id: field

    property string iconName

    implicitHeight: 40
    leftPadding: iconName !== "" ? 38 : 12
    placeholderTextColor: Theme.hintText
    font.pixelSize: 14
    color: Theme.text
    selectByMouse: true
    background: Rectangle {
        radius: Theme.buttonRadius
        color: field.enabled ? "white" : Theme.pageBackground
        border.color: field.activeFocus ? Theme.accent : Theme.inputBorder
        border.width: field.activeFocus ? Theme.inputFocusedBorderWidth : 1
        IconImage {
            visible: field.iconName !== ""
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            source: field.iconName !== "" ? "qrc:/qt/qml/Tamiro/assets/icons/" + field.iconName + ".svg" : ""
            sourceSize: Qt.size(18, 18)
            color: Theme.secondaryText
        }
    }
}
