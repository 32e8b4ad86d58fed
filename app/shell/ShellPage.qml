import QtQuick
import Tamiro
import "../widgets"
import "../screens/desktop_welcome"
import "../screens/rooms"
import "../screens/dm"

// The page of the current route inside either shell (AdaptiveHomeShell moves it between them).
// A new page key makes a new screen; the same chat with another message id only moves the open
// screen to that message. "/rooms" and "/dm" are the narrow lists, which show the welcome pane
// on a wide window; screens that are not part of the build yet show a plain placeholder.
// While the realtime connection is lost for a while, a quiet strip above the page says so; it
// moves the page down rather than covering it, and takes no input.
Item {
    id: page

    property var router
    // The shared state container to work in; null: the application's.
    property QtObject container: null
    readonly property alias item: host.item
    readonly property alias connectionBanner: bannerState

    // A page's notice that outlives the page (the shell shows it).
    signal notice(string text, int durationMs)

    Component {
        id: rooms
        RoomsScreen {
            router: page.router
        }
    }
    Component {
        id: dmList
        DmListScreen {
            router: page.router
        }
    }
    Component {
        id: chatPlaceholder
        DesktopWelcomeScreen {
            objectName: "chatPlaceholder"
            message: "トークを読み込んでいます..."
        }
    }
    Component {
        id: placeholder
        Rectangle {
            objectName: "placeholderPage"
            color: Theme.pageBackground
            Text {
                anchors.centerIn: parent
                text: "この画面は準備中です"
                color: Theme.secondaryText
                font.pixelSize: 14
            }
        }
    }

    Connections {
        target: host.item
        ignoreUnknownSignals: true
        function onNotice(text, durationMs) { page.notice(text, durationMs) }
    }

    ConnectionBannerState {
        id: bannerState
        container: page.container
    }

    Rectangle {
        id: banner
        objectName: "connectionBanner"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: bannerState.shown
        height: visible ? 28 : 0
        color: Theme.cream
        z: 1

        Text {
            objectName: "connectionBannerText"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            text: bannerState.text
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.divider
        }
    }

    RoutePageHost {
        id: host
        loaderName: "pageLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: banner.bottom
        anchors.bottom: parent.bottom
        router: page.router
        pages: ({
            "chat": {
                source: "qrc:/qt/qml/Tamiro/screens/chat/ChatScreen.qml",
                properties: { "router": page.router },
                params: { "roomId": 0, "messageId": 0 },
                fallback: chatPlaceholder
            },
            "tasks": {
                source: "qrc:/qt/qml/Tamiro/screens/tasks/TaskListScreen.qml",
                properties: { "router": page.router },
                params: { "roomId": 0 },
                fallback: placeholder
            },
            "pinned": {
                source: "qrc:/qt/qml/Tamiro/screens/pinned/PinnedScreen.qml",
                properties: { "router": page.router },
                params: { "roomId": 0 },
                fallback: placeholder
            },
            "files": {
                source: "qrc:/qt/qml/Tamiro/screens/files/RoomFilesScreen.qml",
                properties: { "router": page.router },
                params: { "roomId": 0 },
                fallback: placeholder
            },
            "roomCreate": {
                source: "qrc:/qt/qml/Tamiro/screens/rooms/RoomCreateScreen.qml",
                properties: { "router": page.router },
                fallback: placeholder
            },
            "search": {
                source: "qrc:/qt/qml/Tamiro/screens/search/SearchScreen.qml",
                properties: { "router": page.router },
                fallback: placeholder
            },
            "dm": { component: dmList },
            "rooms": { component: rooms },
            "settings": {
                source: "qrc:/qt/qml/Tamiro/screens/settings/NotificationSettingsScreen.qml",
                properties: { "router": page.router },
                fallback: placeholder
            },
            "version": {
                source: "qrc:/qt/qml/Tamiro/screens/version/VersionCheckScreen.qml",
                properties: { "router": page.router },
                fallback: placeholder
            }
        })
        defaultPage: ({ component: placeholder })
    }
}
