import QtQuick
import Tamiro

// The quoted message inside a bubble: its author and its body as stored (tokens unexpanded),
// in the smaller quote style, on a pale box with a gold bar.
Rectangle {
    id: block

    property string authorName
    property string bodyHtml
    // The body as plain text when it has no markup (drawn without rich text); else "".
    property string bodyPlain

    // As wide as a quote may be; the bubble gives it its width. The body's own unwrapped
    // width is never asked for: that would lay its rich text out a second time.
    implicitWidth: 520
    implicitHeight: content.implicitHeight + 12
    radius: 4
    color: "#F3F5F6"

    Rectangle {
        width: 3
        height: parent.height
        color: "#D4AC5A"
    }

    Column {
        id: content
        x: 11
        y: 6
        width: parent.width - 19
        spacing: 2

        Text {
            id: author
            objectName: "quoteAuthor"
            width: Math.min(implicitWidth, parent.width)
            text: block.authorName
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            id: body
            objectName: "quoteBody"
            readonly property bool plain: block.bodyPlain !== ""
            visible: block.bodyHtml !== ""
            width: parent.width
            text: plain ? block.bodyPlain : block.bodyHtml
            textFormat: plain ? Text.PlainText : Text.RichText
            wrapMode: Text.Wrap
            // As the rich text's quote style (MarkdownStyle::quote()).
            lineHeight: plain ? 1.3 : 1.0
            color: "#3A4649"
            font.pixelSize: 12
            onLinkActivated: link => ChatSupport.openExternal(link)
        }
    }
}
