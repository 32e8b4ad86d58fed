import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// One task: the status button, the title (struck through when done), and beneath it the
// assignee and the due time (red when overdue). The card itself does nothing when tapped.
Rectangle {
    id: tile

    property var taskId
    property string title
    property bool done: false
    property bool hasAssignee: false
    property string assigneeName
    property string assigneeAvatar
    property string dueText
    property bool overdue: false

    signal toggleRequested()

    objectName: "taskTile"
    implicitHeight: Math.max(56, content.implicitHeight + 20)
    radius: Theme.cardRadius
    color: "white"
    border.color: Theme.cardBorder

    AbstractButton {
        id: status
        objectName: "statusButton"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        hoverEnabled: true
        onClicked: tile.toggleRequested()
        background: Rectangle {
            radius: 20
            color: status.hovered ? Qt.rgba(0, 0, 0, 0.05) : "transparent"
        }
        contentItem: Item {
            IconImage {
                objectName: "statusIcon"
                anchors.centerIn: parent
                source: "qrc:/qt/qml/Tamiro/assets/icons/"
                        + (tile.done ? "chat-check-circle" : "chat-circle") + ".svg"
                sourceSize: Qt.size(24, 24)
                color: tile.done ? "#16A34A" : "#9CA3AF"
            }
        }
    }

    Column {
        id: content
        anchors.left: status.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            objectName: "taskTitle"
            width: parent.width
            text: tile.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: tile.done ? Theme.secondaryText : Theme.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.strikeout: tile.done
        }
        Row {
            visible: tile.hasAssignee || tile.dueText !== ""
            spacing: 6
            UserAvatar {
                visible: tile.hasAssignee
                anchors.verticalCenter: parent.verticalCenter
                diameter: 20
                name: tile.assigneeName
                imageUrl: tile.assigneeAvatar
            }
            Text {
                objectName: "assigneeName"
                visible: tile.hasAssignee
                anchors.verticalCenter: parent.verticalCenter
                text: tile.assigneeName
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pointSize: 11
            }
            Item {
                visible: tile.hasAssignee && tile.dueText !== ""
                width: 6
                height: 1
            }
            Text {
                objectName: "dueText"
                visible: tile.dueText !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: tile.dueText
                textFormat: Text.PlainText
                color: tile.overdue ? "#DC2626" : Theme.secondaryText
                font.pointSize: 11
                font.weight: tile.overdue ? Font.DemiBold : Font.Normal
            }
        }
    }
}
