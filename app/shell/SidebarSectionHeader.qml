import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.impl
import Tamiro
import "sidebar_palette.js" as Palette

// A section title of the sidebar with its small "+" button.
Item {
    id: header

    property url icon
    property string title
    signal addClicked()

    implicitHeight: 28

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 10
        spacing: 6
        IconImage {
            source: header.icon
            sourceSize: Qt.size(14, 14)
            color: Palette.sectionText
        }
        Text {
            Layout.fillWidth: true
            text: header.title
            textFormat: Text.PlainText
            color: Palette.sectionText
            font.pixelSize: 12
            font.bold: true
        }
        Rectangle {
            objectName: "addButton"
            width: 22
            height: 22
            radius: 4
            color: addHover.hovered ? Palette.hover : "transparent"
            IconImage {
                anchors.centerIn: parent
                source: "qrc:/qt/qml/Tamiro/assets/icons/add.svg"
                sourceSize: Qt.size(16, 16)
                color: Palette.sectionText
            }
            HoverHandler {
                id: addHover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: header.addClicked()
            }
        }
    }
}
