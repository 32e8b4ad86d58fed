import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// One pinned message: the author's avatar and name, the body cut to three lines, and when it
// was pinned.
AbstractButton {
    id: card

    property string authorName
    property string avatarUrl
    property string bodyText
    property string pinnedText

    objectName: "pinnedCard"
    implicitHeight: Math.max(60, texts.implicitHeight + 24)
    hoverEnabled: true

    background: Rectangle {
        radius: Theme.cardRadius
        color: card.hovered ? "#F9FAFB" : "white"
        border.color: Theme.cardBorder
    }
    contentItem: Item {
        UserAvatar {
            id: avatar
            x: 12
            y: 12
            diameter: 36
            name: card.authorName
            imageUrl: card.avatarUrl
        }
        Column {
            id: texts
            anchors.left: avatar.right
            anchors.leftMargin: 10
            anchors.right: stamp.left
            anchors.rightMargin: 10
            y: 12
            spacing: 3
            Text {
                objectName: "authorName"
                width: parent.width
                text: card.authorName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "bodyText"
                width: parent.width
                text: card.bodyText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: 13
            }
        }
        Text {
            id: stamp
            objectName: "pinnedText"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 14
            text: card.pinnedText
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 11
        }
    }
}
