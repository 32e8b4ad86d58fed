import QtQuick
import QtQuick.Controls.impl
import Tamiro

// One option of a poll: a filled check when the user chose it, the text and "N票".
Rectangle {
    id: row

    property string text
    property string votesText
    property bool chosen: false

    signal tapped()

    objectName: "pollOption"
    implicitHeight: Math.max(30, label.implicitHeight + 12)
    radius: 6
    color: hover.hovered ? "#EEF1F2" : "white"
    border.color: row.chosen ? "#DFBE76" : Theme.cardBorder
    border.width: 1

    IconImage {
        id: mark
        objectName: row.chosen ? "optionChosen" : "optionOpen"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/qt/qml/Tamiro/assets/icons/" + (row.chosen ? "chat-check-circle" : "chat-circle") + ".svg"
        sourceSize: Qt.size(18, 18)
        color: row.chosen ? "#A37E36" : "#A3AFB3"
    }
    Text {
        id: label
        objectName: "optionText"
        anchors.left: mark.right
        anchors.leftMargin: 8
        anchors.right: votes.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
    Text {
        id: votes
        objectName: "optionVotes"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: row.votesText
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: 11
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.tapped()
    }
}
