import QtQuick
import QtQuick.Controls
import Tamiro

// One notification switch: its title, a small grey subtitle, and the switch.
Item {
    id: row

    property string title
    property string subtitle
    property bool on
    signal toggled(bool value)

    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight) + 20

    Column {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }
    Switch {
        id: toggle
        objectName: "switch"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        checked: row.on
        enabled: row.enabled
        // The view-model decides; the binding to `on` comes back with its answer.
        onToggled: {
            const value = checked
            checked = Qt.binding(() => row.on)
            row.toggled(value)
        }
    }
}
