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
Item {
    id: page

    property var router
    readonly property alias item: host.item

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

    RoutePageHost {
        id: host
        loaderName: "pageLoader"
        anchors.fill: parent
        router: page.router
        pages: ({
            "chat": {
                source: "qrc:/qt/qml/Tamiro/screens/chat/ChatScreen.qml",
                properties: { "router": page.router },
                params: { "roomId": 0, "messageId": 0 },
                fallback: chatPlaceholder
            },
            "dm": { component: dmList },
            "rooms": { component: rooms }
        })
        defaultPage: ({ component: placeholder })
    }
}
