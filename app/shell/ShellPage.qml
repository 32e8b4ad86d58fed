import QtQuick
import Tamiro
import "../screens/desktop_welcome"

// The page of the current route inside the desktop shell. A new page key makes a new screen;
// the same chat with another message id only moves the open screen to that message. Screens
// that are not part of the build yet show the welcome pane or a plain placeholder.
Item {
    id: page

    property var router
    property bool chatScreenAvailable: false

    readonly property string routeName: router ? router.routeName : ""
    readonly property string pageKey: router ? router.pageKey : ""
    readonly property alias item: loader.item

    function messageIdOf(params) {
        return params && params.messageId ? params.messageId : 0
    }

    function show() {
        const params = page.router ? page.router.params : ({})
        if (loader.loadedKey === page.pageKey && loader.item) {
            if (page.routeName === "chat" && loader.item.hasOwnProperty("messageId"))
                loader.item.messageId = messageIdOf(params)
            return
        }
        loader.loadedKey = page.pageKey
        loader.sourceComponent = undefined
        loader.source = ""
        switch (page.routeName) {
        case "chat":
            if (page.chatScreenAvailable) {
                loader.setSource("qrc:/qt/qml/Tamiro/screens/chat/ChatScreen.qml",
                                 { "roomId": params.roomId, "messageId": messageIdOf(params),
                                   "router": page.router })
                if (loader.status !== Loader.Error)
                    return
            }
            loader.sourceComponent = chatPlaceholder
            return
        case "dm":
            loader.sourceComponent = dmWelcome
            return
        case "rooms":
            loader.sourceComponent = welcome
            return
        default:
            loader.sourceComponent = placeholder
        }
    }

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

    Loader {
        id: loader
        objectName: "pageLoader"
        anchors.fill: parent
        property string loadedKey
    }

    Component.onCompleted: show()
    Connections {
        target: page.router
        function onLocationChanged() { page.show() }
    }
}
