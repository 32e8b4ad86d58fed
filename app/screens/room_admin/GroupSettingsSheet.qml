import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// The settings of one group: the user's notification level and favourite mark for everyone;
// name, description and webhooks for owners and admins; deleting for the owner. Saving and
// deleting close the panel and hand their notice to `finished`.
AdminSheet {
    id: sheet

    property double roomId: 0
    property GroupSettingsSheetState viewModel: GroupSettingsSheetState {
        roomId: sheet.roomId
    }

    // As tall as its content (a plain member sees only two settings), within the window.
    preferredHeight: column.implicitHeight + 60

    // The panel closed after a save or delete; `leavesRoom` when the conversation goes too.
    signal finished(string notice, bool leavesRoom)

    // The inputs start with the room's values once they are known, and keep the user's edits.
    function fillInputs() {
        if (!viewModel.loaded || nameField.filled)
            return
        nameField.text = viewModel.initialName
        descriptionField.text = viewModel.initialDescription
        nameField.filled = true
    }

    Connections {
        target: sheet.viewModel
        function onNotice(text, durationMs) { sheet.showNotice(text, durationMs) }
        function onCloseRequested(notice, leavesRoom) {
            sheet.finished(notice, leavesRoom)
            sheet.close()
        }
        function onChanged() { sheet.fillInputs() }
    }
    Component.onCompleted: fillInputs()

    component SectionDivider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.divider
    }
    component LevelChip: AbstractButton {
        id: chip
        property string value
        property string iconName
        readonly property bool selected: sheet.viewModel.notifyLevel === value
        objectName: "levelChip_" + value
        implicitHeight: 34
        implicitWidth: chipRow.implicitWidth + 24
        enabled: !sheet.viewModel.notifyBusy
        opacity: enabled ? 1 : 0.6
        onClicked: sheet.viewModel.setNotifyLevel(value)
        background: Rectangle {
            radius: 17
            color: chip.selected ? Theme.accent : "white"
            border.width: chip.selected ? 0 : 1
            border.color: Theme.inputBorder
        }
        contentItem: Item {
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 6
                SheetIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: chip.iconName
                    size: 16
                    tint: chip.selected ? "white" : Theme.secondaryText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.text
                    textFormat: Text.PlainText
                    color: chip.selected ? "white" : Theme.text
                    font.pixelSize: 13
                    font.bold: chip.selected
                }
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "settingsScroller"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 20
            width: scroller.width - 40
            spacing: 12

            Row {
                spacing: 8
                SheetIcon { iconName: "chat-settings"; size: 20; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "settingsTitle"
                    text: "グループ設定"
                    color: Theme.text
                    font.pixelSize: 17
                    font.bold: true
                }
            }

            Row {
                spacing: 6
                SheetIcon { iconName: "notifications"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "通知レベル"
                    color: Theme.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                BusyIndicator {
                    objectName: "notifyProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    padding: 0
                    visible: sheet.viewModel.notifyBusy
                    running: visible
                }
            }
            Flow {
                width: parent.width
                spacing: 8
                LevelChip { text: "すべて"; value: "all"; iconName: "notifications" }
                LevelChip { text: "メンションのみ"; value: "mention"; iconName: "at_sign" }
                LevelChip { text: "ミュート"; value: "none"; iconName: "notifications_off" }
            }

            Item {
                width: parent.width
                height: favoriteSwitch.implicitHeight
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    SheetIcon {
                        objectName: "favoriteStar"
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: sheet.viewModel.favorited ? "star" : "star_outline"
                        tint: sheet.viewModel.favorited ? "#F59E0B" : "#9CA3AF"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "お気に入り"
                        color: Theme.text
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
                Switch {
                    id: favoriteSwitch
                    objectName: "favoriteSwitch"
                    anchors.right: parent.right
                    checked: sheet.viewModel.favorited
                    enabled: !sheet.viewModel.favoriteBusy
                    onToggled: {
                        // The state decides what shows; the binding comes back with it.
                        checked = Qt.binding(() => sheet.viewModel.favorited)
                        sheet.viewModel.toggleFavorite()
                    }
                }
            }
            Text {
                width: parent.width
                text: "お気に入りに 入れると ルーム一覧の 上部 に 星付きで 固定 されます。"
                color: Theme.secondaryText
                font.pixelSize: 12
                wrapMode: Text.Wrap
            }

            Column {
                objectName: "manageSection"
                visible: sheet.viewModel.canManage
                width: parent.width
                spacing: 8

                SectionDivider {}
                Text { text: "グループ名"; color: Theme.secondaryText; font.pixelSize: 12 }
                SheetTextField {
                    id: nameField
                    property bool filled: false
                    objectName: "groupNameField"
                    width: parent.width
                    placeholderText: "グループ名"
                    maximumLength: 120
                }
                Text { text: "説明"; color: Theme.secondaryText; font.pixelSize: 12 }
                ScrollView {
                    width: parent.width
                    height: Math.max(3, Math.min(6, descriptionField.lineCount)) * 20 + 20
                    TextArea {
                        id: descriptionField
                        objectName: "groupDescriptionField"
                        placeholderText: "このグループの目的・話題など (任意)"
                        placeholderTextColor: Theme.hintText
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 14
                        selectByMouse: true
                        // At most 1000 characters: longer input is cut back as it is typed.
                        onTextChanged: if (length > 1000) remove(1000, length)
                        background: Rectangle {
                            radius: Theme.buttonRadius
                            border.color: descriptionField.activeFocus ? Theme.accent : Theme.inputBorder
                            border.width: descriptionField.activeFocus ? Theme.inputFocusedBorderWidth : 1
                        }
                    }
                }
                SheetButton {
                    objectName: "saveButton"
                    width: parent.width
                    text: "保存"
                    iconName: "save"
                    busy: sheet.viewModel.saving
                    enabled: !sheet.viewModel.saving && !sheet.viewModel.deleting
                    onClicked: sheet.viewModel.save(nameField.text, descriptionField.text)
                }
            }

            Column {
                visible: sheet.viewModel.canManage
                width: parent.width
                spacing: 12
                SectionDivider {}
                Loader {
                    objectName: "webhookLoader"
                    width: parent.width
                    active: sheet.viewModel.canManage
                    sourceComponent: WebhookSection {
                        roomId: sheet.roomId
                        onNotice: (text, durationMs) => sheet.showNotice(text, durationMs)
                    }
                }
            }

            Column {
                objectName: "dangerSection"
                visible: sheet.viewModel.isOwner
                width: parent.width
                spacing: 8
                SectionDivider {}
                Text {
                    text: "危険な操作"
                    color: Theme.danger
                    font.pixelSize: 14
                    font.bold: true
                }
                SheetButton {
                    objectName: "deleteGroupButton"
                    width: parent.width
                    outlined: true
                    tone: Theme.danger
                    text: "グループを 削除"
                    iconName: "chat-delete"
                    busy: sheet.viewModel.deleting
                    enabled: !sheet.viewModel.saving && !sheet.viewModel.deleting
                    onClicked: deleteConfirm.open()
                }
                Text {
                    width: parent.width
                    text: "メッセージ / 添付ファイル も 含めて 完全に 失われます。"
                    color: Theme.secondaryText
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    ConfirmDialog {
        id: deleteConfirm
        objectName: "deleteGroupConfirm"
        title: "グループを 削除しますか?"
        message: sheet.viewModel.deleteQuestion
        confirmText: "削除する"
        onConfirmed: sheet.viewModel.deleteGroup()
    }
}
