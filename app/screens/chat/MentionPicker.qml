import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// The members offered while a mention is typed (at most eight rows, "@channel" first when it
// matches). The highlighted row follows the arrow keys and the mouse.
Rectangle {
    id: picker

    property var rows: []
    property int highlightedIndex: 0

    signal chosen(int row)
    signal hoveredRow(int row)

    implicitHeight: Math.min(220, listColumn.implicitHeight + 8)
    radius: 8
    color: "white"
    border.color: Theme.cardBorder
    border.width: 1

    Rectangle {
        z: -1
        y: 2
        width: parent.width
        height: parent.height
        radius: parent.radius
        color: Qt.rgba(0, 0, 0, 0.06)
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 4
        contentHeight: listColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: listColumn
            width: flick.width

            Repeater {
                model: picker.rows
                Rectangle {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property bool current: index === picker.highlightedIndex
                    objectName: "mentionRow_" + index
                    width: listColumn.width
                    height: 32
                    radius: 6
                    color: current ? "#FBF5E6" : "transparent"

                    onCurrentChanged: {
                        if (current) {
                            // Keep the highlighted row in view.
                            if (y < flick.contentY)
                                flick.contentY = y
                            else if (y + height > flick.contentY + flick.height)
                                flick.contentY = y + height - flick.height
                        }
                    }

                    Row {
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        // "@channel": a small square badge with the loudspeaker.
                        Rectangle {
                            visible: entry.modelData.isChannel
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            height: 22
                            radius: 4
                            color: "#F6EAC9"
                            IconImage {
                                anchors.centerIn: parent
                                source: "qrc:/qt/qml/Tamiro/assets/icons/chat-channel.svg"
                                sourceSize: Qt.size(14, 14)
                                color: "#C59B49"
                            }
                        }
                        UserAvatar {
                            visible: !entry.modelData.isChannel
                            anchors.verticalCenter: parent.verticalCenter
                            diameter: 22
                            name: entry.modelData.name
                            imageUrl: entry.modelData.avatarUrl || ""
                        }
                        Text {
                            objectName: "mentionName"
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.isChannel ? "@channel" : entry.modelData.name
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 13
                            font.weight: entry.current ? Font.Bold : Font.Medium
                        }
                        Text {
                            visible: entry.modelData.isChannel
                            anchors.verticalCenter: parent.verticalCenter
                            text: "全員に通知"
                            color: Theme.hintText
                            font.pixelSize: 11
                        }
                    }

                    HoverHandler {
                        onHoveredChanged: if (hovered) picker.hoveredRow(entry.index)
                    }
                    TapHandler {
                        onTapped: picker.chosen(entry.index)
                    }
                }
            }
        }
    }
}
