import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro

// The do-not-disturb periods as a sheet from the bottom; `chosen(index)` with the period's
// index, or -1 for "OFF にする". Closing it any other way chooses nothing.
Drawer {
    id: sheet

    property var choices: []
    signal chosen(int index)

    edge: Qt.BottomEdge
    width: parent ? Math.min(parent.width, 560) : 560
    x: parent ? (parent.width - width) / 2 : 0
    height: content.implicitHeight + 16
    modal: true

    background: Rectangle {
        color: Theme.surface
        radius: 12
    }

    component ChoiceRow: ItemDelegate {
        id: choiceRow
        property string iconSource
        property color tint: Theme.text
        width: content.width
        height: 48
        contentItem: Row {
            spacing: 16
            leftPadding: 8
            IconImage {
                anchors.verticalCenter: parent.verticalCenter
                source: choiceRow.iconSource
                sourceSize: Qt.size(22, 22)
                color: choiceRow.tint
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: choiceRow.text
                textFormat: Text.PlainText
                color: choiceRow.tint
                font.pixelSize: 15
            }
        }
    }

    Column {
        id: content
        width: sheet.width
        topPadding: 8

        Column {
            leftPadding: 24
            topPadding: 8
            bottomPadding: 12
            spacing: 4
            Text {
                text: "おやすみモード"
                color: Theme.text
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                text: "期間中は スマホへの 通知 ( push ) を 止めます"
                color: Theme.secondaryText
                font.pixelSize: 12
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.divider }
        Repeater {
            model: sheet.choices
            ChoiceRow {
                required property var modelData
                required property int index
                objectName: "dndChoice_" + index
                text: modelData.label
                iconSource: "qrc:/qt/qml/Tamiro/assets/icons/bedtime_outline.svg"
                onClicked: {
                    sheet.close()
                    sheet.chosen(index)
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.divider }
        ChoiceRow {
            objectName: "dndOff"
            text: "OFF にする"
            tint: Theme.danger
            iconSource: "qrc:/qt/qml/Tamiro/assets/icons/notifications_active.svg"
            onClicked: {
                sheet.close()
                sheet.chosen(-1)
            }
        }
    }
}
