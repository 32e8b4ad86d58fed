import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro

// The app bar's account menu: who is signed in (name in bold, e-mail below; not selectable)
// and "ログアウト".
Menu {
    id: menu

    property NarrowShellState viewModel

    width: Math.max(220, header.implicitWidth + 32)
    topPadding: 4
    bottomPadding: 4

    MenuItem {
        id: header
        objectName: "accountMenuUser"
        enabled: false
        leftPadding: 12
        contentItem: Column {
            spacing: 2
            Text {
                text: menu.viewModel.userName
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 14
                font.bold: true
            }
            Text {
                text: menu.viewModel.userEmail
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 12
            }
        }
    }
    MenuSeparator {}
    MenuItem {
        objectName: "accountMenuLogout"
        text: "ログアウト"
        icon.source: "qrc:/qt/qml/Tamiro/assets/icons/logout.svg"
        icon.color: Theme.text
        onTriggered: menu.viewModel.logout()
    }
}
