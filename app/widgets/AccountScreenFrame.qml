import QtQuick
import QtQuick.Controls
import Tamiro

// The frame of the sign-in and tenant screens: the caption strip on top, a cream background,
// one white card centred in it (scrollable when the window is small), and room for controls
// below the card.
Item {
    id: frame

    property real cardMaxWidth: 440
    default property alias cardContent: cardColumn.data
    property alias belowCard: below.data

    Rectangle {
        anchors.fill: parent
        color: Theme.cream
    }

    WindowsCaptionBar {
        id: captionBar
        anchors.fill: parent

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: Math.max(height, column.implicitHeight + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
            }

            Column {
                id: column
                width: Math.min(frame.cardMaxWidth, scroller.width - 48)
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(24, (scroller.height - implicitHeight) / 2)
                spacing: 16

                Item {
                    width: parent.width
                    height: card.height

                    // A soft shadow: a few widening, fading outlines behind the card.
                    Repeater {
                        model: 4
                        Rectangle {
                            required property int index
                            x: -(index + 1) * 1.5
                            y: -(index + 1) * 1.5 + 4
                            width: card.width + (index + 1) * 3
                            height: card.height + (index + 1) * 3
                            radius: card.radius + (index + 1) * 1.5
                            color: Qt.rgba(0.23, 0.27, 0.29, 0.035)
                        }
                    }

                    Rectangle {
                        id: card
                        objectName: "card"
                        width: parent.width
                        height: cardColumn.implicitHeight + 64
                        radius: 16
                        color: Theme.surface

                        Column {
                            id: cardColumn
                            x: 32
                            y: 32
                            width: parent.width - 64
                            spacing: 16
                        }
                    }
                }

                Column {
                    id: below
                    width: parent.width
                    spacing: 8
                }
            }
        }
    }
}
