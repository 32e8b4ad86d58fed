import QtQuick
import QtQuick.Controls.impl
import Tamiro

// A message's poll: the question (with "複数選択可" for multiple choice) and one tappable
// row per option with the own choice marked and the vote count. The service decides what a
// vote does; the block never refuses one.
Rectangle {
    id: block

    property var poll: ({})

    signal voted(int optionIndex)

    implicitWidth: 420
    implicitHeight: content.implicitHeight + 20
    radius: 8
    color: "#F8F9FA"
    border.color: Theme.cardBorder
    border.width: 1

    Column {
        id: content
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 6

        Row {
            width: parent.width
            spacing: 6
            IconImage {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/qt/qml/Tamiro/assets/icons/chat-poll.svg"
                sourceSize: Qt.size(18, 18)
                color: "#A37E36"
            }
            Text {
                objectName: "pollQuestion"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - 24 - (multipleChip.visible ? multipleChip.width + 6 : 0))
                text: block.poll ? block.poll.question || "" : ""
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Rectangle {
                id: multipleChip
                objectName: "pollMultiple"
                visible: !!block.poll && !!block.poll.multiple
                anchors.verticalCenter: parent.verticalCenter
                width: chipText.implicitWidth + 12
                height: 20
                radius: 10
                color: "#F6EAC9"
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: "複数選択可"
                    color: "#5E4419"
                    font.pixelSize: 10
                }
            }
        }

        Repeater {
            model: block.poll ? block.poll.options || [] : []
            PollOptionRow {
                required property var modelData
                width: content.width
                text: modelData.text
                votesText: modelData.votesText !== undefined ? modelData.votesText : modelData.votes + "票"
                chosen: !!modelData.votedByMe
                onTapped: block.voted(modelData.index)
            }
        }
    }
}
