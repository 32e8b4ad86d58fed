import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// The members of a room as they were when the panel opened, owners first, with their online
// dots; "追加" for owners and admins (the add panel), leaving for the user when they are in
// the list. Leaving closes the panel and hands its notice to `finished`.
AdminSheet {
    id: sheet

    property double roomId: 0
    property MembersSheetState viewModel: MembersSheetState {
        roomId: sheet.roomId
    }
    // The mention handles show from 800 pixels on.
    readonly property bool wideWindow: sheet.wide
    property var addSheet: null

    // As tall as the list, within the window.
    preferredHeight: header.height + list.contentHeight + leaveArea.height + 48

    signal finished(string notice)

    function openAddMember() {
        addSheet = addSheetComponent.createObject(sheet.contentItem, { "roomId": sheet.roomId })
        addSheet.open()
    }

    Connections {
        target: sheet.viewModel
        function onNotice(text, durationMs) { sheet.showNotice(text, durationMs) }
        function onCloseRequested(notice) {
            sheet.finished(notice)
            sheet.close()
        }
    }

    Component {
        id: addSheetComponent
        AddMemberSheet {
            onClosed: {
                sheet.viewModel.addSheetClosed()
                sheet.addSheet = null
                destroy()
            }
        }
    }

    Item {
        id: header
        width: parent.width
        height: 44
        Row {
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            SheetIcon { iconName: "chat-members"; size: 20; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "membersTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "メンバー (" + sheet.viewModel.count + "人)"
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 17
                font.bold: true
            }
        }
        SheetButton {
            objectName: "addMemberButton"
            visible: sheet.viewModel.canInvite
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 32
            text: "追加"
            iconName: "person_add"
            onClicked: sheet.openAddMember()
        }
    }

    ListView {
        id: list
        objectName: "memberList"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: leaveArea.top }
        anchors.topMargin: 4
        clip: true
        model: sheet.viewModel.members
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            objectName: "memberRow-" + modelData.userId
            width: list.width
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
                name: row.modelData.name
                imageUrl: row.modelData.avatarUrl
                online: row.modelData.online
            }
            Column {
                anchors { left: avatar.right; right: chip.left; verticalCenter: parent.verticalCenter }
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 6
                    Text {
                        objectName: "memberName"
                        width: Math.min(implicitWidth, parent.width - (handle.visible ? handle.width + 6 : 0))
                        text: row.modelData.name
                        color: Theme.text
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                    }
                    Text {
                        id: handle
                        objectName: "memberHandle"
                        visible: sheet.wideWindow
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.handle
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: 11
                    }
                }
                Text {
                    visible: text !== ""
                    width: parent.width
                    text: row.modelData.email
                    color: Theme.secondaryText
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            RoleChip {
                id: chip
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                role: row.modelData.role
            }
        }
    }

    Column {
        id: leaveArea
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        anchors.bottomMargin: visible ? 16 : 0
        height: visible ? implicitHeight : 0
        visible: sheet.viewModel.canLeave
        spacing: 12
        Rectangle { width: parent.width; height: 1; color: Theme.divider }
        SheetButton {
            objectName: "leaveButton"
            x: 20
            width: parent.width - 40
            outlined: true
            tone: Theme.danger
            text: "このグループから脱退"
            iconName: "logout"
            onClicked: leaveConfirm.open()
        }
    }

    ConfirmDialog {
        id: leaveConfirm
        objectName: "leaveConfirm"
        title: "グループから脱退しますか?"
        message: "このグループのメッセージが見られなくなります。 再参加にはオーナー / 管理者の招待が必要です。"
        confirmText: "脱退する"
        onConfirmed: sheet.viewModel.leave()
    }
}
