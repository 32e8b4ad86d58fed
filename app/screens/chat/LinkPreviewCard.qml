import QtQuick
import Tamiro

// A link preview: site label, title, description and a small picture; tapping it opens the
// link in the browser.
Rectangle {
    id: card

    property string url
    property string label
    property string title
    property string description
    property string imageUrl

    implicitHeight: Math.max(texts.implicitHeight, picture.visible ? 72 : 0) + 16
    radius: 4
    color: "#F5F7F8"

    Rectangle {
        width: 3
        height: parent.height
        color: "#C59B49"
    }

    Column {
        id: texts
        x: 13
        y: 8
        width: parent.width - 13 - 10 - (picture.visible ? 72 + 10 : 0)
        spacing: 3

        Text {
            objectName: "previewLabel"
            visible: text !== ""
            width: parent.width
            text: card.label
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 11
            elide: Text.ElideRight
        }
        Text {
            objectName: "previewTitle"
            visible: text !== ""
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            color: "#2563EB"
            font.pixelSize: 13
            font.bold: true
            font.underline: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            objectName: "previewDescription"
            visible: text !== ""
            width: parent.width
            text: card.description
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }

    // Loaded without credentials; a picture that fails leaves its place empty.
    RemoteImage {
        id: picture
        objectName: "previewImage"
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 8
        width: 72
        height: 72
        radius: 4
        sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
        source: card.imageUrl
        visible: card.imageUrl !== "" && status !== RemoteImage.Error
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: ChatSupport.openExternal(card.url)
    }
}
