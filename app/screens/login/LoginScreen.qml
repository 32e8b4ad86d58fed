import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// "/login": the product logo, the slogan, the sign-in button and the failure message; when the
// service did not answer at start-up, a notice with its address and a retry button.
AccountScreenFrame {
    id: screen

    property LoginScreenState viewModel: LoginScreenState {}

    cardMaxWidth: 440

    Image {
        objectName: "logo"
        anchors.horizontalCenter: parent.horizontalCenter
        source: "qrc:/qt/qml/Tamiro/assets/images/tamiro.svg"
        height: 56
        sourceSize.height: 56
        fillMode: Image.PreserveAspectFit
    }

    Text {
        objectName: "slogan"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "タミロ - 社内チャット"
        color: Theme.secondaryText
        font.pixelSize: 13
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Item { width: 1; height: 4 }

    Button {
        id: loginButton
        objectName: "loginButton"
        width: parent.width
        height: 48
        enabled: !screen.viewModel.busy
        onClicked: screen.viewModel.login()

        background: Rectangle {
            radius: Theme.buttonRadius
            color: Theme.primary
            opacity: loginButton.enabled ? (loginButton.down ? 0.85 : 1) : 0.6
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 10

                Item {
                    width: 20
                    height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    IconImage {
                        anchors.fill: parent
                        visible: !screen.viewModel.busy
                        source: "qrc:/qt/qml/Tamiro/assets/icons/login.svg"
                        sourceSize: Qt.size(20, 20)
                        color: "white"
                    }
                    BusyIndicator {
                        objectName: "busySpinner"
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        visible: screen.viewModel.busy
                        running: visible
                        palette.dark: "white"
                    }
                }
                Text {
                    objectName: "loginLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.viewModel.busy ? "ログイン中..." : "ヨルネプロジェクトでログイン"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    Text {
        objectName: "errorText"
        width: parent.width
        visible: screen.viewModel.errorText !== ""
        text: screen.viewModel.errorText
        textFormat: Text.PlainText
        color: Theme.danger
        font.pixelSize: 12
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Rectangle {
        objectName: "unreachableNotice"
        width: parent.width
        visible: screen.viewModel.unreachableText !== ""
        height: visible ? noticeColumn.implicitHeight + 24 : 0
        radius: 8
        color: Theme.pageBackground
        border.color: Theme.cardBorder

        Column {
            id: noticeColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 8

            Text {
                objectName: "unreachableText"
                width: parent.width
                text: screen.viewModel.unreachableText
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 12
                lineHeight: 1.3
                wrapMode: Text.Wrap
            }
            DialogButton {
                objectName: "retryButton"
                anchors.right: parent.right
                enabled: !screen.viewModel.retrying
                text: screen.viewModel.retryLabel
                onClicked: screen.viewModel.retry()
            }
        }
    }
}
