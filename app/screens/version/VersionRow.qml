import QtQuick
import Tamiro

// A label of fixed width with its value beside it.
Row {
    id: row

    property string label
    property string value

    spacing: 12

    Text {
        width: 130
        text: row.label
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: 14
    }
    Text {
        objectName: "value"
        width: row.width - 130 - row.spacing
        text: row.value
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
        wrapMode: Text.WrapAnywhere
    }
}
