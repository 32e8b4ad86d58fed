import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// The actions that float over a message: react (with the six-emoji palette), quote, pin, and
// for allowed messages edit and delete.
Rectangle {
    id: bar

    property bool pinned: false
    property bool canEdit: false
    property bool canDelete: false
    property bool paletteOpen: false

    signal paletteToggled()
    signal emojiChosen(string emoji)
    signal quoteRequested()
    signal pinRequested()
    signal editRequested()
    signal deleteRequested()

    implicitWidth: content.implicitWidth + 8
    implicitHeight: content.implicitHeight + 8
    radius: 8
    color: "white"
    border.color: Theme.cardBorder
    border.width: 1

    // A light shadow under the card.
    Rectangle {
        z: -1
        x: 0
        y: 2
        width: parent.width
        height: parent.height
        radius: parent.radius
        color: Qt.rgba(0, 0, 0, 0.08)
    }

    Column {
        id: content
        anchors.centerIn: parent
        spacing: 2

        Row {
            spacing: 2
            ActIcon {
                objectName: "actReaction"
                iconName: "chat-add-reaction"
                tooltip: "リアクション"
                active: bar.paletteOpen
                onClicked: bar.paletteToggled()
            }
            ActIcon {
                objectName: "actQuote"
                iconName: "chat-quote"
                tooltip: "引用返信"
                onClicked: bar.quoteRequested()
            }
            ActIcon {
                objectName: "actPin"
                iconName: bar.pinned ? "chat-pin-filled" : "chat-pin"
                tooltip: bar.pinned ? "ピン解除" : "ピン留め"
                active: bar.pinned
                onClicked: bar.pinRequested()
            }
            ActIcon {
                objectName: "actEdit"
                visible: bar.canEdit
                iconName: "chat-edit"
                tooltip: "編集"
                onClicked: bar.editRequested()
            }
            ActIcon {
                objectName: "actDelete"
                visible: bar.canDelete
                iconName: "chat-delete"
                tooltip: "削除"
                danger: true
                onClicked: bar.deleteRequested()
            }
        }

        // The palette is made when it opens: the bar itself comes and goes with the pointer,
        // also while a list scrolls under a resting one. Its emoji are pictures drawn once
        // (text would decode the emoji font's bitmap again for every button).
        Loader {
            active: bar.paletteOpen
            visible: active
            sourceComponent: Row {
                objectName: "reactionPalette"
                spacing: 2
                Repeater {
                    model: ChatSupport.reactionPalette()
                    AbstractButton {
                        id: emojiButton
                        required property string modelData
                        objectName: "paletteEmoji"
                        implicitWidth: 28
                        implicitHeight: 28
                        hoverEnabled: true
                        background: Rectangle {
                            radius: 6
                            color: emojiButton.hovered ? Qt.rgba(0, 0, 0, 0.05) : "transparent"
                        }
                        contentItem: Item {
                            EmojiImage {
                                anchors.centerIn: parent
                                emoji: emojiButton.modelData
                                pixelSize: 16
                            }
                        }
                        onClicked: bar.emojiChosen(modelData)
                    }
                }
            }
        }
    }
}
