import QtQuick
import QtQuick.Controls
import Tamiro

// A one-line text field with its label above and a character counter below; longer input
// than `maximumLength` is refused.
Column {
    id: labeled

    property string label
    property string text
    property int maximumLength: 32767
    readonly property alias field: input

    signal edited(string value)

    spacing: 2

    Text {
        text: labeled.label
        textFormat: Text.PlainText
        color: input.activeFocus ? Theme.textButton : Theme.secondaryText
        font.pixelSize: 12
    }
    TextField {
        id: input
        objectName: "input"
        width: parent.width
        text: labeled.text
        maximumLength: labeled.maximumLength
        font.pixelSize: 14
        selectByMouse: true
        onTextEdited: labeled.edited(text)
        background: Rectangle {
            implicitHeight: 36
            radius: 8
            color: "white"
            border.color: input.activeFocus ? Theme.accent : Theme.inputBorder
            border.width: input.activeFocus ? Theme.inputFocusedBorderWidth : 1
        }
    }
    Text {
        objectName: "counter"
        width: parent.width
        horizontalAlignment: Text.AlignRight
        text: input.length + " / " + labeled.maximumLength
        textFormat: Text.PlainText
        color: Theme.hintText
        font.pixelSize: 10
    }
}
