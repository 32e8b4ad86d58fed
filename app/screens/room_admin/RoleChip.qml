import QtQuick
import Tamiro

// A member's role as a small pill: "オーナー" on the accent colour, "管理者" on dark grey,
// nothing for any other role.
Rectangle {
    id: chip

    property string role

    readonly property string label: role === "owner" ? "オーナー" : role === "admin" ? "管理者" : ""

    visible: label !== ""
    implicitWidth: visible ? text.implicitWidth + 14 : 0
    implicitHeight: 20
    radius: height / 2
    color: role === "owner" ? Theme.accent : "#4B5563"

    Text {
        id: text
        objectName: "roleChipText"
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 10
        font.bold: true
    }
}
