import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"
import "../desktop_welcome"

// "/dm". On a wide window the sidebar lists the DMs and this shows the welcome pane with the
// DM message; in the narrow shell, the DMs under their section header (loading, the error,
// empty with a way to start one, or the list with pull to refresh) and the start-DM button.
Rectangle {
    id: screen

    property var router: null
    readonly property bool wide: (Window.window ? Window.window.width : width) >= 800
    // The narrow list's state while it is shown (null on a wide window).
    readonly property DmListScreenState viewModel: body.item && body.item.viewModel ? body.item.viewModel : null

    color: "white"

    Component {
        id: welcome
        DesktopWelcomeScreen {
            objectName: "dmWelcome"
            message: "左のサイドバーから DM を選んでください"
        }
    }

    Component {
        id: narrow
        Item {
            id: page

            property DmListScreenState viewModel: DmListScreenState {}
            property bool firstFrameShown: false

            function startDm() {
                startDmLoader.active = true
            }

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
                text: "ダイレクトメッセージ"
            }

            Item {
                anchors { left: parent.left; right: parent.right; top: header.bottom
                          bottom: parent.bottom }

                BusyIndicator {
                    objectName: "dmLoading"
                    anchors.centerIn: parent
                    visible: page.viewModel.status === "loading"
                    running: visible
                }

                Text {
                    objectName: "dmError"
                    visible: page.viewModel.status === "error"
                    anchors.centerIn: parent
                    width: parent.width - 48
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: "エラー: " + page.viewModel.errorText
                    color: Theme.danger
                    font.pixelSize: 13
                }

                Column {
                    objectName: "dmEmpty"
                    visible: page.viewModel.status === "empty"
                    anchors.centerIn: parent
                    spacing: 12
                    IconImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: "qrc:/qt/qml/Tamiro/assets/icons/chat_bubble.svg"
                        sourceSize: Qt.size(64, 64)
                        color: Theme.mutedIcon
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "DMがありません"
                        color: Theme.secondaryText
                        font.pixelSize: 14
                    }
                    Button {
                        objectName: "dmStart"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "DMを開始"
                        icon.source: "qrc:/qt/qml/Tamiro/assets/icons/add.svg"
                        icon.color: "white"
                        palette.buttonText: "white"
                        onClicked: page.startDm()
                        background: Rectangle {
                            radius: Theme.buttonRadius
                            color: Theme.primary
                        }
                    }
                }

                PullToRefreshList {
                    objectName: "dmList"
                    anchors.fill: parent
                    visible: page.viewModel.status === "list"
                    model: page.viewModel.rooms
                    refreshing: page.viewModel.refreshing
                    onRefreshRequested: page.viewModel.refresh()
                    delegate: Column {
                        width: ListView.view.width
                        DmTile {
                            width: parent.width
                            roomId: model.roomId
                            displayName: model.displayName
                            avatarUrl: model.avatarUrl
                            online: model.online
                            hasUnread: model.hasUnread
                            badgeText: model.badgeText
                            subtitle: model.subtitle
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
                objectName: "dmAdd"
                anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
                tooltip: "DM開始"
                onClicked: page.startDm()
            }

            Loader {
                id: startDmLoader
                objectName: "startDmLoader"
                active: false
                sourceComponent: StartDmSheet {
                    viewModel: page.viewModel.createStartDmState()
                    onClosed: startDmLoader.active = false
                }
                onLoaded: item.open()
            }
        }
    }

    Loader {
        id: body
        anchors.fill: parent
        sourceComponent: screen.wide ? welcome : narrow
    }
}
