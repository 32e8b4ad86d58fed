import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro

// The start-DM picker: search the tenant's people and open the DM with the one tapped (oneself:
// the memo room). A dialog of at most 480 x 560 with rounded corners on a wide window, a sheet
// from the bottom edge on a narrow one.
Popup {
    id: sheet

    property StartDmSheetState viewModel
    readonly property bool wide: parent ? parent.width >= 800 : true

    parent: Overlay.overlay
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    width: wide ? Math.min(480, parent.width - 48) : parent.width
    height: wide ? Math.min(560, parent.height - 48) : Math.min(560, parent.height * 0.85)
    x: wide ? (parent.width - width) / 2 : 0
    y: wide ? (parent.height - height) / 2 : parent.height - height

    Component.onDestruction: if (viewModel) viewModel.destroy()

    Connections {
        target: sheet.viewModel
        function onOpened(roomId) { sheet.close() }
        function onNotice(text, durationMs) { snackbar.show(text, durationMs) }
    }

    background: Rectangle {
        radius: 12
        color: Theme.surface
    }

    contentItem: Item {
        Text {
            id: title
            objectName: "startDmTitle"
            x: 20
            y: 18
            text: "DM を開始"
            color: Theme.text
            font.pixelSize: 17
            font.bold: true
        }

        TextField {
            id: query
            objectName: "startDmQuery"
            anchors { left: parent.left; right: parent.right; top: title.bottom }
            anchors.margins: 16
            anchors.topMargin: 12
            height: 40
            leftPadding: 38
            placeholderText: "名前/メールで検索"
            placeholderTextColor: Theme.hintText
            font.pixelSize: 14
            color: Theme.text
            focus: true
            onTextChanged: if (sheet.viewModel) sheet.viewModel.setQuery(text)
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
        }

        ListView {
            id: users
            objectName: "startDmUsers"
            anchors { left: parent.left; right: parent.right; top: query.bottom; bottom: parent.bottom }
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            clip: true
            model: sheet.viewModel ? sheet.viewModel.users : null
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: userRow
                required property var userId
                required property string name
                required property string email
                required property string avatarUrl
                required property bool isSelf

                objectName: "startDmUser-" + userId
                width: users.width
                height: 56

                Rectangle {
                    anchors.fill: parent
                    color: rowHover.hovered ? Theme.pageBackground : "transparent"
                }
                UserAvatar {
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 36
                    name: userRow.name
                    imageUrl: userRow.avatarUrl
                }
                Column {
                    x: 68
                    width: parent.width - 88
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Row {
                        width: parent.width
                        spacing: 6
                        Text {
                            objectName: "userName"
                            width: Math.min(implicitWidth, parent.width - (selfBadge.visible ? selfBadge.width + 6 : 0))
                            text: userRow.name
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            id: selfBadge
                            objectName: "selfBadge"
                            visible: userRow.isSelf
                            anchors.verticalCenter: parent.verticalCenter
                            width: selfText.implicitWidth + 10
                            height: 18
                            radius: 9
                            color: Theme.ownerChip
                            Text {
                                id: selfText
                                anchors.centerIn: parent
                                text: "あなた"
                                color: Theme.ownerChipText
                                font.pixelSize: 10
                                font.bold: true
                            }
                        }
                    }
                    Text {
                        objectName: "userSubtitle"
                        width: parent.width
                        text: userRow.isSelf ? "自分宛メモ ( 下書き / 自分専用 )" : userRow.email
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
                HoverHandler {
                    id: rowHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: sheet.viewModel.startDm(userRow.userId)
                }
            }
        }

        Snackbar {
            id: snackbar
            objectName: "startDmSnackbar"
        }
    }
}
