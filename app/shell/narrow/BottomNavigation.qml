import QtQuick
import QtQuick.Layouts
import Tamiro

// The narrow shell's four destinations, 64 pixels high: chats and DMs with their unread
// counts, search and settings.
Rectangle {
    id: bar

    property NarrowShellState viewModel

    height: 64
    color: Theme.navigationBar

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.divider
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: [
                { name: "navChat", label: "チャット", icon: "forum", tab: NarrowShellState.ChatTab },
                { name: "navDm", label: "DM", icon: "mail", tab: NarrowShellState.DmTab },
                { name: "navSearch", label: "検索", icon: "search", tab: NarrowShellState.SearchTab },
                { name: "navSettings", label: "設定", icon: "settings",
                  tab: NarrowShellState.SettingsTab }
            ]
            NavDestination {
                required property var modelData
                objectName: modelData.name
                Layout.fillWidth: true
                Layout.fillHeight: true
                text: modelData.label
                iconName: modelData.icon
                selected: bar.viewModel.selectedTab === modelData.tab
                badgeText: modelData.tab === NarrowShellState.ChatTab ? bar.viewModel.groupBadge
                         : modelData.tab === NarrowShellState.DmTab ? bar.viewModel.dmBadge : ""
                onClicked: bar.viewModel.selectTab(modelData.tab)
            }
        }
    }
}
