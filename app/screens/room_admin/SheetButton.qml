import QtQuick
import QtQuick.Controls
import Tamiro

// A button of the administration sheets: filled (accent, or `tone`) or outlined in `tone`,
// with an icon, or a small progress ring while `busy`.
Button {
    id: control

    property string iconName
    property bool outlined: false
    property color tone: Theme.accent
    property bool busy: false

    implicitHeight: 40
    leftPadding: 14
    rightPadding: 14
    hoverEnabled: true

    background: Rectangle {
        radius: 8
        color: control.outlined ? (control.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent")
             : control.enabled ? (control.down ? Qt.darker(control.tone, 1.1) : control.tone)
             : Qt.rgba(0, 0, 0, 0.12)
        border.width: control.outlined ? 1 : 0
        border.color: control.enabled ? control.tone : Theme.inputBorder
    }
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            BusyIndicator {
                objectName: "buttonProgress"
                visible: control.busy
                running: control.busy
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            SheetIcon {
                visible: !control.busy && control.iconName !== ""
                iconName: control.iconName
                tint: control.outlined ? control.tone : "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                textFormat: Text.PlainText
                color: control.outlined ? (control.enabled ? control.tone : Theme.hintText)
                                        : (control.enabled ? "white" : Theme.hintText)
                font.pixelSize: 14
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
