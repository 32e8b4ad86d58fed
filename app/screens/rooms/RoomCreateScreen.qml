import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"
import "../room_admin"

// "/rooms/new": a new group. Name, optional description and members picked from the tenant
// directory (picked ones show as removable chips); "作成" in the title bar and the bottom
// button both create it, and the page then becomes the new room's conversation.
Rectangle {
    id: screen

    // The application's router, when the shell hands it over; otherwise the one of the
    // application scope is used.
    property var router: null
    property RoomCreateScreenState viewModel: RoomCreateScreenState {}

    color: "white"

    function close() {
        if (screen.router)
            screen.router.pop()
        else
            ChatSupport.navigate("/rooms")
    }

    Rectangle {
        id: titleBar
        width: parent.width
        height: 56
        color: "white"
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.divider
        }
        ActIcon {
            id: closeButton
            objectName: "closeButton"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            iconName: "chat-close"
            tooltip: "閉じる"
            onClicked: screen.close()
        }
        Text {
            objectName: "screenTitle"
            anchors.left: closeButton.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "グループ作成"
            color: Theme.text
            font.pixelSize: 17
            font.bold: true
        }
        SheetButton {
            objectName: "titleCreateButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 34
            iconName: "check"
            text: screen.viewModel.busy ? "作成中..." : "作成"
            enabled: screen.viewModel.canSubmit
            onClicked: screen.viewModel.submit()
        }
    }

    Flickable {
        id: scroller
        objectName: "formScroller"
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: bottomBar.top }
        contentHeight: form.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            x: 20
            y: 16
            width: Math.min(scroller.width - 40, 720)
            spacing: 12

            LabeledField {
                id: nameField
                objectName: "nameField"
                width: parent.width
                label: "ルーム名"
                maximumLength: 120
                Component.onCompleted: field.placeholderText = "例: 開発チーム"
                onEdited: value => screen.viewModel.name = value
            }

            Column {
                width: parent.width
                spacing: 2
                Text {
                    text: "説明 (任意)"
                    color: description.activeFocus ? Theme.textButton : Theme.secondaryText
                    font.pixelSize: 12
                }
                ScrollView {
                    width: parent.width
                    height: 3 * 20 + 20
                    TextArea {
                        id: description
                        objectName: "descriptionField"
                        placeholderText: "このルームの目的やルールなど"
                        placeholderTextColor: Theme.hintText
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 14
                        selectByMouse: true
                        onTextChanged: {
                            // Longer input than the limit is cut back as it is typed.
                            if (length > 1000)
                                remove(1000, length)
                            screen.viewModel.description = text
                        }
                        background: Rectangle {
                            radius: 8
                            border.color: description.activeFocus ? Theme.accent : Theme.inputBorder
                            border.width: description.activeFocus ? Theme.inputFocusedBorderWidth : 1
                        }
                    }
                }
                Text {
                    objectName: "descriptionCounter"
                    width: parent.width
                    horizontalAlignment: Text.AlignRight
                    text: description.length + " / " + 1000
                    textFormat: Text.PlainText
                    color: Theme.hintText
                    font.pixelSize: 10
                }
            }

            Text {
                text: "メンバーを追加"
                color: Theme.text
                font.pixelSize: 14
                font.bold: true
            }
            SheetTextField {
                objectName: "memberSearch"
                width: parent.width
                iconName: "search"
                placeholderText: "名前/メールで検索"
                onTextChanged: screen.viewModel.setQuery(text)
            }

            Flow {
                objectName: "selectedChips"
                visible: screen.viewModel.selectedIds.length > 0
                width: parent.width
                spacing: 6
                Repeater {
                    model: screen.viewModel.chips
                    Rectangle {
                        required property var modelData
                        objectName: "chip-" + modelData.userId
                        height: 30
                        width: chipRow.implicitWidth + 20
                        radius: 15
                        color: Theme.chip
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 4
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.name
                                color: Theme.chipText
                                font.pixelSize: 13
                                textFormat: Text.PlainText
                            }
                            ActIcon {
                                objectName: "removeChip"
                                width: 20
                                height: 20
                                iconName: "chat-close"
                                tooltip: "外す"
                                onClicked: screen.viewModel.setSelected(modelData.userId, false)
                            }
                        }
                    }
                }
            }

            Column {
                width: parent.width
                Repeater {
                    model: screen.viewModel.candidates
                    Item {
                        id: row
                        required property var userId
                        required property string name
                        required property string email
                        required property string avatarUrl
                        readonly property bool picked: screen.viewModel.selectedIds.indexOf(userId) >= 0
                        objectName: "candidate-" + userId
                        width: form.width
                        height: 56
                        UserAvatar {
                            id: avatar
                            anchors.verticalCenter: parent.verticalCenter
                            diameter: 36
                            name: row.name
                            imageUrl: row.avatarUrl
                        }
                        Column {
                            anchors { left: avatar.right; right: check.left; verticalCenter: parent.verticalCenter }
                            anchors.leftMargin: 12
                            spacing: 2
                            Text {
                                width: parent.width
                                text: row.name
                                color: Theme.text
                                font.pixelSize: 14
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                            Text {
                                width: parent.width
                                text: row.email
                                color: Theme.secondaryText
                                font.pixelSize: 12
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                            }
                        }
                        CheckBox {
                            id: check
                            objectName: "pick"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            checked: row.picked
                            enabled: row.userId > 0
                            onToggled: {
                                screen.viewModel.setSelected(row.userId, checked)
                                checked = Qt.binding(() => row.picked)
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "errorLine"
                visible: screen.viewModel.errorText !== ""
                width: parent.width
                text: screen.viewModel.errorText
                color: Theme.danger
                font.pixelSize: 13
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }

    Rectangle {
        id: bottomBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 48 + 24
        color: "white"
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.divider
        }
        SheetButton {
            objectName: "createButton"
            x: 16
            y: 12
            width: parent.width - 32
            implicitHeight: 48
            iconName: "add_circle"
            busy: screen.viewModel.busy
            text: screen.viewModel.busy ? "作成中..." : "グループを作成"
            enabled: screen.viewModel.canSubmit
            onClicked: screen.viewModel.submit()
        }
    }
}
