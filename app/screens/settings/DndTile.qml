import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro

// "おやすみモード ( DND )": the end time while it lasts; a tap offers the periods.
ItemDelegate {
    id: tile

    property DndTileState viewModel: DndTileState {}
    // Where the sheet opens (the page).
    property Item sheetParent: parent
    readonly property color dndColor: "#8D6E63"

    signal notice(string text, int durationMs)

    implicitHeight: 64
    onClicked: {
        if (!tile.viewModel.busy)
            sheet.open()
    }

    Connections {
        target: tile.viewModel
        function onNotice(text, durationMs) { tile.notice(text, durationMs) }
    }

    contentItem: Item {
        IconImage {
            id: icon
            objectName: "dndIcon"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            source: tile.viewModel.inDnd ? "qrc:/qt/qml/Tamiro/assets/icons/bedtime.svg"
                                         : "qrc:/qt/qml/Tamiro/assets/icons/bedtime_outline.svg"
            sourceSize: Qt.size(24, 24)
            color: tile.viewModel.inDnd ? tile.dndColor : Theme.mutedIcon
        }
        Column {
            anchors.left: icon.right
            anchors.leftMargin: 16
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                text: "おやすみモード ( DND )"
                color: Theme.text
                font.pixelSize: 15
            }
            Text {
                objectName: "dndSubtitle"
                width: parent.width
                text: tile.viewModel.subtitle
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            IconImage {
                anchors.fill: parent
                visible: !tile.viewModel.busy
                source: "qrc:/qt/qml/Tamiro/assets/icons/chevron_right.svg"
                sourceSize: Qt.size(24, 24)
                color: tile.viewModel.inDnd ? tile.dndColor : Theme.mutedIcon
            }
            BusyIndicator {
                objectName: "dndBusy"
                anchors.fill: parent
                padding: 2
                visible: tile.viewModel.busy
                running: visible
            }
        }
    }

    DndChoiceSheet {
        id: sheet
        objectName: "dndSheet"
        parent: tile.sheetParent
        choices: tile.viewModel.choices
        onChosen: index => tile.viewModel.choose(index)
    }
}
