import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// Inviting people: the tenant directory without the room's members, searched as the user
// types; each row's "追加" adds that person (a ring while it runs), and the panel stays open
// for more.
AdminSheet {
    id: sheet

    property double roomId: 0
    property AddMemberSheetState viewModel: AddMemberSheetState {
        roomId: sheet.roomId
    }

    preferredHeight: parent ? parent.height * 0.7 : 500

    Connections {
        target: sheet.viewModel
        function onNotice(text, durationMs) { sheet.showNotice(text, durationMs) }
    }

    Column {
        id: top
        x: 20
        width: parent.width - 40
        spacing: 10
        Row {
            spacing: 8
            SheetIcon { iconName: "person_add"; size: 20; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "addMemberTitle"
                text: "メンバーを追加"
                color: Theme.text
                font.pixelSize: 17
                font.bold: true
            }
        }
        SheetTextField {
            id: query
            objectName: "addMemberQuery"
            width: parent.width
            iconName: "search"
            placeholderText: "名前 / メールで検索"
            focus: true
            onTextChanged: sheet.viewModel.setQuery(text)
        }
        Text {
            objectName: "addMemberError"
            visible: sheet.viewModel.errorText !== ""
            width: parent.width
            text: "エラー: " + sheet.viewModel.errorText
            color: Theme.danger
            font.pixelSize: 12
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }

    Item {
        anchors { left: parent.left; right: parent.right; top: top.bottom; bottom: parent.bottom }
        anchors.topMargin: 8

        BusyIndicator {
            objectName: "addMemberProgress"
            anchors.centerIn: parent
            visible: sheet.viewModel.loading && results.count === 0
            running: visible
        }
        Text {
            objectName: "addMemberEmpty"
            anchors.centerIn: parent
            visible: !sheet.viewModel.loading && results.count === 0
            text: "一致するユーザーがいません"
            color: Theme.secondaryText
            font.pixelSize: 14
        }
        ListView {
            id: results
            objectName: "addMemberResults"
            anchors.fill: parent
            clip: true
            model: sheet.viewModel.results
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: row
                required property var userId
                required property string name
                required property string email
                required property string avatarUrl
                required property int index
                readonly property bool adding: sheet.viewModel.addingIds.indexOf(userId) >= 0
                objectName: "candidate-" + userId
                width: results.width
                height: 60
                Rectangle {
                    visible: row.index > 0
                    x: 20
                    width: parent.width - 40
                    height: 1
                    color: Theme.divider
                }
                UserAvatar {
                    id: avatar
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 36
                    name: row.name
                    imageUrl: row.avatarUrl
                }
                Column {
                    anchors { left: avatar.right; right: action.left; verticalCenter: parent.verticalCenter }
                    anchors.leftMargin: 12
                    anchors.rightMargin: 8
                    spacing: 2
                    Text {
                        width: parent.width
                        text: row.name
                        color: Theme.text
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    Text {
                        visible: text !== ""
                        width: parent.width
                        text: row.email
                        color: Theme.secondaryText
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                }
                Item {
                    id: action
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: addButton.implicitWidth
                    height: addButton.implicitHeight
                    SheetButton {
                        id: addButton
                        objectName: "addButton"
                        visible: !row.adding
                        implicitHeight: 32
                        text: "追加"
                        // A row whose id did not read cannot be added.
                        enabled: row.userId > 0
                        onClicked: sheet.viewModel.add(row.userId)
                    }
                    BusyIndicator {
                        objectName: "addingProgress"
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        visible: row.adding
                        running: visible
                    }
                }
            }
        }
    }
}
