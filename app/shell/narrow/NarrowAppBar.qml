import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import Tamiro
import "../../widgets"

// The narrow shell's app bar: back (away from a tab's own page), the logo with the tenant's
// name, the tenant switch with the other tenants' unread, and the account menu.
Rectangle {
    id: bar

    property NarrowShellState viewModel
    readonly property alias accountMenu: accountMenu

    implicitHeight: 56
    color: Theme.appBarBackground

    component BarButton: ToolButton {
        id: button
        property string iconName
        property string tooltip
        implicitWidth: 44
        implicitHeight: 44
        icon.source: "qrc:/qt/qml/Tamiro/assets/icons/" + iconName + ".svg"
        icon.color: Theme.appBarText
        icon.width: 22
        icon.height: 22
        ToolTip.visible: hovered && tooltip !== ""
        ToolTip.text: tooltip
        ToolTip.delay: 400
        Accessible.name: tooltip
        background: Rectangle {
            radius: width / 2
            color: button.down ? Qt.rgba(1, 1, 1, 0.18)
                 : button.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 4

        BarButton {
            objectName: "appBarBack"
            visible: bar.viewModel.showBack
            iconName: "chat-back"
            tooltip: "戻る"
            onClicked: bar.viewModel.back()
        }
        Image {
            Layout.leftMargin: bar.viewModel.showBack ? 0 : 12
            source: "qrc:/qt/qml/Tamiro/assets/images/tamiro_logo.svg"
            sourceSize.height: 28
            fillMode: Image.PreserveAspectFit
        }
        Text {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 6
            text: bar.viewModel.tenantName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.appBarText
            font.pixelSize: Theme.appBarTitlePixelSize
            font.bold: true
        }
        BarButton {
            objectName: "tenantSwitch"
            iconName: "swap"
            tooltip: "テナント切替"
            onClicked: bar.viewModel.switchTenant()
            CountBadge {
                objectName: "tenantSwitchBadge"
                x: parent.width - width - 2
                y: 4
                text: bar.viewModel.otherTenantsBadge
            }
        }
        BarButton {
            id: accountButton
            objectName: "accountButton"
            iconName: "account_circle"
            onClicked: accountMenu.popup(accountButton, 0, accountButton.height)
        }
    }

    AccountMenu {
        id: accountMenu
        objectName: "accountMenu"
        viewModel: bar.viewModel
    }
}
