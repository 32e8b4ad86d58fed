import QtQuick
import Tamiro

// A message's reactions as a wrapping row of chips ("👍 3"); tapping one toggles the own
// reaction with that emoji.
Flow {
    id: chips

    property var reactions: []

    signal toggled(string emoji)

    spacing: 6

    Repeater {
        model: chips.reactions
        Rectangle {
            id: chip
            required property var modelData
            objectName: "reactionChip"
            readonly property string chipText: modelData.text !== undefined
                ? modelData.text : modelData.emoji + " " + modelData.count
            width: label.implicitWidth + 16
            height: 24
            radius: 12
            color: modelData.reactedByMe ? "#FBF5E6" : (hover.hovered ? "#EEF1F2" : "#F5F7F8")
            border.color: modelData.reactedByMe ? "#DFBE76" : Theme.cardBorder
            border.width: 1

            // The emoji as a picture drawn once (text would decode the emoji font's bitmap
            // again for every chip), then the count.
            Row {
                id: label
                anchors.centerIn: parent
                spacing: 3
                EmojiImage {
                    objectName: "reactionEmoji"
                    anchors.verticalCenter: parent.verticalCenter
                    emoji: chip.modelData.emoji || ""
                    pixelSize: 12
                }
                Text {
                    objectName: "reactionCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.count !== undefined ? String(chip.modelData.count) : ""
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 12
                }
            }
            HoverHandler {
                id: hover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: chips.toggled(chip.modelData.emoji)
            }
        }
    }
}
