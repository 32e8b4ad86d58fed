import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// The conversation's header. Wide: the title lines and labelled actions. Narrow: a back
// arrow, the title with its status line, and one menu with the same destinations.
Rectangle {
    id: header

    property ChatHeaderState chat

    signal navigateRequested(string location)
    signal menuEntryChosen(string value)
    signal membersRequested()
    signal settingsRequested()

    readonly property bool wide: chat ? chat.wide : true
    readonly property string roomPath: chat ? "/rooms/" + chat.roomId : ""

    implicitHeight: Math.max(56, titles.implicitHeight + 16)
    color: "white"

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }

    ActIcon {
        id: back
        objectName: "backButton"
        visible: !header.wide
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        iconName: "chat-back"
        tooltip: "戻る"
        onClicked: header.navigateRequested(header.chat.backTarget)
    }

    Column {
        id: titles
        anchors.left: back.visible ? back.right : parent.left
        anchors.leftMargin: back.visible ? 4 : 16
        anchors.right: actions.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        Text {
            objectName: "headerTitle"
            width: parent.width
            text: header.chat ? header.chat.title : ""
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 16
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        // wide: "@u<id>" of a direct partner
        Text {
            objectName: "partnerLine"
            visible: header.wide && text !== ""
            width: parent.width
            text: header.chat ? header.chat.directPartnerLine : ""
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        // narrow: presence dot and subtitle
        Row {
            objectName: "subtitleRow"
            visible: !header.wide && header.chat && header.chat.roomDetailAvailable
            spacing: 5
            Rectangle {
                objectName: "onlineDot"
                visible: header.chat ? header.chat.showOnlineDot : false
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: "#22C55E"
            }
            Text {
                objectName: "subtitle"
                text: header.chat ? header.chat.subtitle : ""
                textFormat: Text.PlainText
                color: Theme.secondaryText
                font.pixelSize: 11
            }
        }
        Text {
            objectName: "descriptionLine"
            visible: text !== ""
            width: parent.width
            text: header.chat ? header.chat.descriptionLine : ""
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        HeaderAction {
            objectName: "actionTasks"
            visible: header.wide
            iconName: "chat-tasks"
            text: "タスク"
            onClicked: header.navigateRequested(header.roomPath + "/tasks")
        }
        HeaderAction {
            objectName: "actionFiles"
            visible: header.wide
            iconName: "chat-files"
            text: "ファイル"
            onClicked: header.navigateRequested(header.roomPath + "/files")
        }
        HeaderAction {
            objectName: "actionPinned"
            visible: header.wide
            iconName: "chat-pin"
            text: "ピン留め"
            onClicked: header.navigateRequested(header.roomPath + "/pinned")
        }
        HeaderAction {
            objectName: "actionMembers"
            visible: header.wide && header.chat && header.chat.showMembersAction
            iconName: "chat-members"
            text: "メンバー"
            count: header.chat ? header.chat.memberCount : -1
            onClicked: header.membersRequested()
        }
        HeaderAction {
            objectName: "actionSettings"
            visible: header.wide && header.chat && header.chat.showSettingsAction
            iconName: "chat-settings"
            text: "設定"
            onClicked: header.settingsRequested()
        }

        ActIcon {
            id: menuButton
            objectName: "menuButton"
            visible: !header.wide
            width: 36
            height: 36
            iconName: "chat-menu"
            tooltip: "メニュー"
            enabled: header.chat ? header.chat.roomDetailAvailable : false
            opacity: enabled ? 1 : 0.4
            onClicked: {
                if (!header.menu)
                    header.menu = menuComponent.createObject(header)
                const menu = header.menu
                const at = menuButton.mapToItem(header, 0, menuButton.height)
                menu.x = Math.min(at.x, header.width - menu.width - 4)
                menu.y = at.y
                menu.open()
            }
        }
    }

    // The narrow layout's menu: a plain popup list (entries change with the room detail),
    // made the first time it opens.
    property Popup menu: null
    Component {
        id: menuComponent
        Popup {
            id: menu
            objectName: "headerMenu"
            padding: 4
            width: Math.max(200, entries.implicitWidth + 8)
            background: Rectangle {
                radius: 8
                color: "white"
                border.color: Theme.cardBorder
                border.width: 1
            }
            contentItem: Column {
                id: entries
                Repeater {
                    model: header.chat ? header.chat.menuEntries : []
                    ItemDelegate {
                        required property var modelData
                        objectName: "menuEntry_" + modelData.value
                        width: Math.max(implicitWidth, entries.width)
                        text: modelData.text
                        font.pixelSize: 14
                        onClicked: {
                            menu.close()
                            if (modelData.route)
                                header.navigateRequested(modelData.route)
                            else
                                header.menuEntryChosen(modelData.value)
                        }
                    }
                }
            }
        }
    }
}
