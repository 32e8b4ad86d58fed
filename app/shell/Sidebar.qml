import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../widgets"
import "sidebar_palette.js" as Palette

// The left column of the desktop shell: logo, tenant, search, the group chats (favourites
// first, drag-sortable), the direct messages, the links, the user and the version. Everything
// between the search box and the user tile scrolls.
Rectangle {
    id: sidebar

    property QtObject container: null
    property SidebarState viewModel: SidebarState {
        container: sidebar.container
    }
    readonly property alias startDmLoader: startDmLoader
    // The view-model's notices, for the shell's snackbar.
    signal notice(string text, int durationMs)

    function openStartDm() {
        startDmLoader.active = true
    }

    width: 260
    color: Palette.background

    Connections {
        target: sidebar.viewModel
        function onNotice(text, durationMs) { sidebar.notice(text, durationMs) }
    }

    // An endless sweep while a list loads. It runs only while shown in a shown window: an
    // animation keeps the window redrawing even where nothing of it can be seen.
    component LoadingRow: Item {
        id: loadingRow
        implicitHeight: 2
        width: parent ? parent.width : 0
        clip: true
        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            color: Palette.divider
            Rectangle {
                id: runner
                width: parent.width * 0.3
                height: parent.height
                color: Theme.accent
                NumberAnimation on x {
                    from: -runner.width
                    to: runner.parent.width
                    duration: 1200
                    loops: Animation.Infinite
                    running: loadingRow.visible && loadingRow.Window.visibility !== Window.Hidden
                             && loadingRow.Window.visibility !== Window.Minimized
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 34
        spacing: 0

        // The logo sits under the caption strip, which moves the window; the wordmark in
        // white so it reads on the dark column.
        Image {
            objectName: "logo"
            Layout.leftMargin: 18
            Layout.preferredHeight: 24
            Layout.alignment: Qt.AlignLeft
            source: "qrc:/qt/qml/Tamiro/assets/images/tamiro_on_dark.svg"
            sourceSize.height: 24
            fillMode: Image.PreserveAspectFit
        }

        SidebarTenantTile {
            objectName: "tenantTile"
            Layout.fillWidth: true
            Layout.topMargin: 10
            sidebarState: sidebar.viewModel
            onTapped: sidebar.viewModel.go("/tenants")
        }

        Rectangle {
            objectName: "searchInput"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            Layout.preferredHeight: 32
            radius: 8
            color: Palette.searchBox
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 10
                spacing: 8
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Tamiro/assets/icons/search.svg"
                    sourceSize: Qt.size(16, 16)
                    color: Palette.searchText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "メッセージを検索..."
                    color: Palette.searchText
                    font.pixelSize: 13
                }
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: sidebar.viewModel.go("/search") }
        }

        Flickable {
            id: scroller
            objectName: "sidebarScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: lists.height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: lists
                width: scroller.width

                SidebarSectionHeader {
                    objectName: "groupsHeader"
                    width: parent.width
                    icon: "qrc:/qt/qml/Tamiro/assets/icons/tag.svg"
                    title: "グループチャット"
                    onAddClicked: sidebar.viewModel.go("/rooms/new")
                }
                LoadingRow {
                    objectName: "roomsLoading"
                    visible: sidebar.viewModel.roomsLoading
                }
                GroupListReorderable {
                    objectName: "favoriteGroups"
                    visible: sidebar.viewModel.favoriteGroups.count > 0
                    sidebarState: sidebar.viewModel
                    model: sidebar.viewModel.favoriteGroups
                    favorites: true
                }
                GroupListReorderable {
                    objectName: "otherGroups"
                    visible: sidebar.viewModel.otherGroups.count > 0
                    sidebarState: sidebar.viewModel
                    model: sidebar.viewModel.otherGroups
                    favorites: false
                }
                Item { width: 1; height: 12 }

                SidebarSectionHeader {
                    objectName: "dmHeader"
                    width: parent.width
                    icon: "qrc:/qt/qml/Tamiro/assets/icons/mail.svg"
                    title: "ダイレクトメッセージ"
                    onAddClicked: sidebar.openStartDm()
                }
                LoadingRow {
                    objectName: "dmLoading"
                    visible: sidebar.viewModel.directMessagesLoading
                }
                Repeater {
                    model: sidebar.viewModel.directMessages
                    delegate: DmRow {
                        width: lists.width
                        height: 30
                        roomId: model.roomId
                        label: model.displayName
                        selected: model.selected
                        hasUnread: model.hasUnread
                        favorite: model.favorite
                        muted: model.muted
                        showBadge: model.showBadge
                        badgeText: model.badgeText
                        avatarUrl: model.avatarUrl
                        online: model.online
                        away: model.away
                        onTapped: sidebar.viewModel.openRoom(roomId)
                    }
                }
                Item { width: 1; height: 12 }

                LinkRow {
                    objectName: "settingsLink"
                    width: parent.width
                    icon: "qrc:/qt/qml/Tamiro/assets/icons/notifications.svg"
                    label: "通知設定"
                    selected: sidebar.viewModel.settingsSelected
                    onTapped: sidebar.viewModel.go("/settings")
                }
                LinkRow {
                    objectName: "versionLink"
                    width: parent.width
                    icon: "qrc:/qt/qml/Tamiro/assets/icons/update.svg"
                    label: "バージョン確認"
                    selected: sidebar.viewModel.versionSelected
                    dot: sidebar.viewModel.hasUpdate
                    onTapped: sidebar.viewModel.go("/version")
                }
                Item { width: 1; height: 16 }
            }
        }

        SidebarUserTile {
            objectName: "userTile"
            Layout.fillWidth: true
            sidebarState: sidebar.viewModel
        }

        SidebarVersionFooter {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            text: sidebar.viewModel.versionText
        }
    }

    Loader {
        id: startDmLoader
        objectName: "startDmLoader"
        active: false
        sourceComponent: StartDmSheet {
            viewModel: sidebar.viewModel.createStartDmState()
            onClosed: startDmLoader.active = false
        }
        onLoaded: item.open()
    }
}
