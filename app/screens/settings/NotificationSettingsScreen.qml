import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// "/settings": the notification switches, do-not-disturb and the running version.
Rectangle {
    id: screen

    property var router
    property NotificationSettingsScreenState viewModel: NotificationSettingsScreenState {}

    color: Theme.pageBackground

    Connections {
        target: screen.viewModel
        function onNotice(text, durationMs) { snackbar.show(text, durationMs) }
    }

    BusyIndicator {
        objectName: "loadingRing"
        anchors.centerIn: parent
        visible: screen.viewModel.loading
        running: visible
    }
    Text {
        objectName: "loadError"
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        visible: !screen.viewModel.loading && screen.viewModel.errorText.length > 0
        text: "エラー: " + screen.viewModel.errorText
        textFormat: Text.PlainText
        color: Theme.text
        wrapMode: Text.Wrap
    }

    Flickable {
        id: scroller
        objectName: "settingsList"
        anchors.fill: parent
        visible: !screen.viewModel.loading && screen.viewModel.errorText.length === 0
        contentWidth: width
        contentHeight: list.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: list
            width: Math.min(scroller.width, 760)
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 16

            Text {
                leftPadding: 16
                bottomPadding: 8
                text: "通知設定"
                color: Theme.text
                font.pixelSize: 20
                font.bold: true
            }
            Repeater {
                model: screen.viewModel.switches
                Column {
                    required property var modelData
                    required property int index
                    width: list.width
                    SettingSwitchRow {
                        objectName: "switch_" + modelData.key
                        width: parent.width
                        title: modelData.title
                        subtitle: modelData.subtitle
                        on: screen.viewModel.values[modelData.key] === true
                        enabled: !screen.viewModel.saving
                        onToggled: value => screen.viewModel.toggle(modelData.key, value)
                    }
                    // The all-messages switch stands apart from the other six.
                    Rectangle {
                        visible: index === 0 || index === 6
                        width: parent.width
                        height: 1
                        color: Theme.divider
                    }
                }
            }
            DndTile {
                objectName: "dndTile"
                width: list.width
                sheetParent: screen
                onNotice: (text, durationMs) => snackbar.show(text, durationMs)
            }
            VersionFooter {
                width: list.width
                text: screen.viewModel.footerText
            }
        }
    }

    Snackbar {
        id: snackbar
    }
}
