import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// The tenant-wide message search: the query input on top, the hits below as cards (author,
// room, text and time); tapping a card opens the room at that message.
Rectangle {
    id: root

    property var router
    property SearchScreenState viewModel: SearchScreenState {}

    color: Theme.pageBackground

    TextField {
        id: query
        objectName: "searchQuery"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors.margins: 16
        height: 44
        leftPadding: 40
        rightPadding: 36
        placeholderText: "メッセージを検索 (2文字以上)"
        placeholderTextColor: Theme.hintText
        font.pixelSize: 14
        color: Theme.text
        focus: true
        text: root.viewModel.query
        onTextEdited: root.viewModel.setQuery(text)
        background: Rectangle {
            radius: Theme.buttonRadius
            color: Theme.surface
            border.color: query.activeFocus ? Theme.accent : Theme.inputBorder
            border.width: query.activeFocus ? Theme.inputFocusedBorderWidth : 1
        }
        IconImage {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/qt/qml/Tamiro/assets/icons/search.svg"
            sourceSize: Qt.size(18, 18)
            color: Theme.secondaryText
        }
        BusyIndicator {
            objectName: "searchProgress"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            padding: 0
            running: root.viewModel.searching
            visible: running
        }
    }

    Text {
        objectName: "searchEmpty"
        anchors.centerIn: list
        visible: list.count === 0
        text: root.viewModel.emptyText
        textFormat: Text.PlainText
        color: Theme.secondaryText
        font.pixelSize: 14
    }

    ListView {
        id: list
        objectName: "searchResults"
        anchors { left: parent.left; right: parent.right; top: query.bottom; bottom: parent.bottom }
        anchors.topMargin: 8
        leftMargin: 16
        rightMargin: 16
        bottomMargin: 16
        spacing: 6
        clip: true
        model: root.viewModel.results
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: card
            objectName: "searchHit"
            required property int index
            required property string title
            required property string body
            required property string time
            required property string userName
            required property string avatarUrl
            required property bool canOpen

            width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
            height: Math.max(avatar.height, texts.implicitHeight) + 24
            radius: Theme.cardRadius
            color: hover.hovered && canOpen ? "#F5F7F8" : Theme.surface
            border.color: Theme.cardBorder

            UserAvatar {
                id: avatar
                x: 12
                y: 12
                diameter: 36
                name: card.userName
                imageUrl: card.avatarUrl
            }
            Column {
                id: texts
                anchors { left: avatar.right; right: stamp.left; top: parent.top }
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                anchors.topMargin: 12
                spacing: 2
                Text {
                    objectName: "hitTitle"
                    width: parent.width
                    text: card.title
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "hitBody"
                    width: parent.width
                    text: card.body
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Text {
                id: stamp
                objectName: "hitTime"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.top: parent.top
                anchors.topMargin: 14
                text: card.time
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 11
            }
            HoverHandler {
                id: hover
                cursorShape: card.canOpen ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
            TapHandler {
                onTapped: root.viewModel.open(card.index)
            }
        }
    }
}
