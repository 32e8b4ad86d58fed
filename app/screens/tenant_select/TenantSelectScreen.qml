import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// "/tenants": the user's tenants with unread counts and roles; choosing one makes it current.
// Also the tenant switcher, and the first screen while the sign-in is restored.
AccountScreenFrame {
    id: screen

    property TenantSelectScreenState viewModel: TenantSelectScreenState {}

    cardMaxWidth: 520

    // Fresh unread counts and roles once the screen is up.
    Component.onCompleted: Qt.callLater(() => screen.viewModel.refresh())

    Image {
        objectName: "logo"
        anchors.horizontalCenter: parent.horizontalCenter
        source: "qrc:/qt/qml/Tamiro/assets/images/tamiro.svg"
        height: 40
        sourceSize.height: 40
        fillMode: Image.PreserveAspectFit
    }

    Column {
        width: parent.width
        spacing: 6
        Text {
            objectName: "title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "テナント選択"
            color: Theme.text
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            objectName: "subtitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "ログインするテナントを選択してください"
            color: Theme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
    }

    Text {
        objectName: "emptyText"
        width: parent.width
        visible: screen.viewModel.tenants.count === 0
        horizontalAlignment: Text.AlignHCenter
        text: "所属するテナントがありません"
        color: Theme.secondaryText
        font.pixelSize: 14
    }

    Column {
        objectName: "tenantList"
        width: parent.width
        spacing: 8
        visible: screen.viewModel.tenants.count > 0

        Repeater {
            model: screen.viewModel.tenants
            TenantTile {
                required property int index
                objectName: "tenantTile_" + code
                width: parent.width
                onTapped: screen.viewModel.selectTenant(code)
            }
        }
    }

    belowCard: [
        Button {
            id: logoutButton
            objectName: "logoutButton"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 40
            leftPadding: 18
            rightPadding: 18
            enabled: !screen.viewModel.busy
            onClicked: screen.viewModel.logout()
            background: Rectangle {
                radius: Theme.buttonRadius
                color: logoutButton.down ? Qt.rgba(0, 0, 0, 0.06)
                     : logoutButton.hovered ? Qt.rgba(0, 0, 0, 0.03) : "transparent"
                border.color: Theme.inputBorder
                border.width: 1
            }
            contentItem: Row {
                spacing: 8
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Tamiro/assets/icons/logout.svg"
                    sourceSize: Qt.size(18, 18)
                    color: Theme.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "ログアウト"
                    color: Theme.primary
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
    ]
}
