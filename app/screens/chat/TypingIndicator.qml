import QtQuick
import Tamiro

// Who else is typing in the room, in small grey italics; takes no height while nobody is.
Rectangle {
    id: indicator

    property alias roomId: watcher.roomId
    property alias ownUserId: watcher.ownUserId
    readonly property string text: watcher.text

    implicitHeight: text === "" ? 0 : label.implicitHeight + 6
    visible: text !== ""
    color: "white"

    TypingWatcher {
        id: watcher
    }
    Text {
        id: label
        objectName: "typingText"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 32
        text: watcher.text
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: 11
        font.italic: true
        elide: Text.ElideRight
    }
}
