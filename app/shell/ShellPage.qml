import QtQuick
import Tamiro
import "../widgets"
import "../screens/desktop_welcome"

// The page of the current route inside the desktop shell. A new page key makes a new screen;
// the same chat with another message id only moves the open screen to that message. Screens
// that are not part of the build yet show the welcome pane or a plain placeholder.
Item {
    id: page

    property var router
    readonly property alias item: host.item

    Component {
        id: welcome
        DesktopWelcomeScreen {}
    }
    Component {
        id: dmWelcome
        DesktopWelcomeScreen {
            message: "左のサイドバーから DM を選んでください"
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
            "dm": { component: dmWelcome },
            "rooms": { component: welcome },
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
