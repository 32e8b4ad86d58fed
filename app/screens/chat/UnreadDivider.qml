import QtQuick

// The rule above the first unread message: an accent line with the pill "新しいメッセージ".
Item {
    implicitHeight: 28

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: "#C59B49"
    }
    Rectangle {
        anchors.centerIn: parent
        width: label.implicitWidth + 20
        height: 20
        radius: 10
        color: "#C59B49"
        Text {
            id: label
            objectName: "dividerText"
            anchors.centerIn: parent
            text: "新しいメッセージ"
            color: "white"
            font.pixelSize: 11
            font.bold: true
        }
    }
}
