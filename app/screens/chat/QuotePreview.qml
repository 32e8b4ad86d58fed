import QtQuick
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// The message the next send quotes, as a strip above the composer: "author: body" on one line
// and a close button.
Rectangle {
    id: strip

    property string text

    signal closeRequested()

    implicitHeight: 36
    color: "#EEF1F2"

    IconImage {
        id: icon
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/qt/qml/Tamiro/assets/icons/chat-quote.svg"
        sourceSize: Qt.size(16, 16)
        color: Theme.secondaryText
    }
    Text {
        objectName: "quotePreviewText"
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: close.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: strip.text
        color: Theme.text
        font.pixelSize: 12
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
    }
    ActIcon {
        id: close
        objectName: "quotePreviewClose"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: "chat-close"
        tooltip: "閉じる"
        onClicked: strip.closeRequested()
    }
}
