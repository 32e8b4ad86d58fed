import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"
import "../desktop_welcome"

// "/rooms". On a wide window the sidebar lists the rooms and this shows the welcome pane; in
// the narrow shell, the group rooms under their section header (loading, error with a reload,
// empty with a way to create one, or the list with pull to refresh) and the add button.
Rectangle {
    id: screen

    property var router: null
    readonly property bool wide: (Window.window ? Window.window.width : width) >= 800
    // The narrow list's state while it is shown (null on a wide window).
    readonly property RoomsScreenState viewModel: body.item && body.item.viewModel ? body.item.viewModel : null

    color: "white"

    Component {
        id: welcome
        DesktopWelcomeScreen {}
    }

    Component {
        id: narrow
        Item {
            id: page

            property RoomsScreenState viewModel: RoomsScreenState {}
            property bool firstFrameShown: false

            Connections {
                target: page.Window.window
                enabled: !page.firstFrameShown
                function onFrameSwapped() {
                    page.firstFrameShown = true
                    page.viewModel.firstFrameShown()
                }
            }

            ListSectionHeader {
                id: header
                anchors { left: parent.left; right: parent.right; top: parent.top }
                text: "グループチャット"
            }

            Item {
                anchors { left: parent.left; right: parent.right; top: header.bottom
                          bottom: parent.bottom }

                BusyIndicator {
                    objectName: "roomsLoading"
                    anchors.centerIn: parent
                    visible: page.viewModel.status === "loading"
                    running: visible
                }

                Column {
                    objectName: "roomsError"
                    visible: page.viewModel.status === "error"
                    anchors.centerIn: parent
                    width: parent.width - 48
                    spacing: 12
                    IconImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: "qrc:/qt/qml/Tamiro/assets/icons/error.svg"
                        sourceSize: Qt.size(40, 40)
                        color: Theme.danger
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: "読み込みに失敗しました\n" + page.viewModel.errorText
                        color: Theme.text
                        font.pixelSize: 13
                    }
                    Button {
                        objectName: "roomsReload"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "再読み込み"
                        flat: true
                        onClicked: page.viewModel.reload()
                        background: Rectangle {
                            radius: Theme.buttonRadius
                            color: "transparent"
                            border.color: Theme.inputBorder
                        }
                    }
                }

                Column {
                    objectName: "roomsEmpty"
                    visible: page.viewModel.status === "empty"
                    anchors.centerIn: parent
                    spacing: 12
                    IconImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: "qrc:/qt/qml/Tamiro/assets/icons/forum.svg"
                        sourceSize: Qt.size(64, 64)
                        color: Theme.mutedIcon
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "グループチャットがありません"
                        color: Theme.secondaryText
                        font.pixelSize: 14
                    }
                    Button {
                        objectName: "roomsCreate"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "グループ作成"
                        icon.source: "qrc:/qt/qml/Tamiro/assets/icons/add.svg"
                        icon.color: "white"
                        palette.buttonText: "white"
                        onClicked: page.viewModel.go("/rooms/new")
                        background: Rectangle {
                            radius: Theme.buttonRadius
                            color: Theme.primary
                        }
                    }
                }

                PullToRefreshList {
                    id: list
                    objectName: "roomsList"
                    anchors.fill: parent
                    visible: page.viewModel.status === "list"
                    model: page.viewModel.rooms
                    refreshing: page.viewModel.refreshing
                    onRefreshRequested: page.viewModel.refresh()
                    delegate: Column {
                        width: ListView.view.width
                        RoomTile {
                            width: parent.width
                            roomId: model.roomId
                            displayName: model.displayName
                            hasUnread: model.hasUnread
                            muted: model.muted
                            favorite: model.favorite
                            showBadge: model.showBadge
                            badgeText: model.badgeText
                            relativeTime: model.relativeTime
                            onTapped: page.viewModel.openRoom(model.roomId)
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Theme.divider
                        }
                    }
                }
            }

            FloatingAddButton {
                objectName: "roomsAdd"
                anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
                tooltip: "グループ作成"
                onClicked: page.viewModel.go("/rooms/new")
            }
        }
    }

    Loader {
        id: body
        anchors.fill: parent
        sourceComponent: screen.wide ? welcome : narrow
    }
}
