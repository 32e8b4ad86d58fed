import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// "/version": the running and the announced versions in one card, "再確認", and the update.
Rectangle {
    id: screen

    property var router
    property VersionCheckScreenState viewModel: VersionCheckScreenState {}

    color: Theme.pageBackground

    // Ask the service again once the screen is up.
    Component.onCompleted: Qt.callLater(() => screen.viewModel.refresh())

    Connections {
        target: screen.viewModel
        function onNotice(text, durationMs) { snackbar.show(text, durationMs) }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.height + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Rectangle {
            id: card
            objectName: "versionCard"
            width: Math.min(520, scroller.width - 48)
            height: body.implicitHeight + 48
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (scroller.height - height) / 2)
            radius: Theme.cardRadius
            color: Theme.surface
            border.color: Theme.cardBorder

            Column {
                id: body
                x: 24
                y: 24
                width: card.width - 48
                spacing: 14

                Row {
                    spacing: 10
                    IconImage {
                        objectName: "headingIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        source: screen.viewModel.updateAvailable
                                ? "qrc:/qt/qml/Tamiro/assets/icons/update.svg"
                                : "qrc:/qt/qml/Tamiro/assets/icons/chat-check-circle.svg"
                        sourceSize: Qt.size(28, 28)
                        color: screen.viewModel.updateAvailable ? "#D4A017" : "#16A34A"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "バージョン確認"
                        color: Theme.text
                        font.pixelSize: 20
                        font.bold: true
                    }
                }

                VersionRow {
                    objectName: "currentRow"
                    width: body.width
                    label: "現在のバージョン"
                    value: screen.viewModel.currentText
                }
                VersionRow {
                    objectName: "latestRow"
                    width: body.width
                    label: "最新バージョン"
                    value: screen.viewModel.latestText
                }
                VersionRow {
                    objectName: "minimumRow"
                    width: body.width
                    visible: screen.viewModel.showMinimum
                    label: "必要なバージョン"
                    value: screen.viewModel.minimumText
                }
                Text {
                    objectName: "errorText"
                    width: body.width
                    visible: screen.viewModel.errorText.length > 0
                    text: "エラー: " + screen.viewModel.errorText
                    textFormat: Text.PlainText
                    color: Theme.danger
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }

                Rectangle {
                    objectName: "updateBox"
                    width: body.width
                    visible: screen.viewModel.updateAvailable
                    height: visible ? updateColumn.implicitHeight + 28 : 0
                    radius: 8
                    color: Theme.cream
                    border.color: Theme.gold

                    Column {
                        id: updateColumn
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 10
                        Text {
                            objectName: "updateNotice"
                            width: parent.width
                            text: screen.viewModel.updateNotice
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        Row {
                            spacing: 8
                            DialogButton {
                                objectName: "updateNowButton"
                                visible: screen.viewModel.canUpdate
                                text: "今すぐアップデート"
                                filled: true
                                onClicked: screen.viewModel.startUpdate()
                            }
                            DialogButton {
                                objectName: "releaseNotesButton"
                                visible: screen.viewModel.hasReleaseNotes
                                text: "変更点を見る"
                                onClicked: screen.viewModel.openReleaseNotes()
                            }
                        }
                    }
                }
                Text {
                    objectName: "upToDateText"
                    visible: screen.viewModel.upToDate
                    text: "最新バージョンです"
                    color: "#16A34A"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }

                Item {
                    width: body.width
                    height: recheck.implicitHeight
                    AbstractButton {
                        id: recheck
                        objectName: "recheckButton"
                        anchors.right: parent.right
                        enabled: !screen.viewModel.refreshing
                        hoverEnabled: true
                        implicitHeight: 36
                        implicitWidth: recheckRow.implicitWidth + 24
                        onClicked: screen.viewModel.refresh()
                        background: Rectangle {
                            radius: 8
                            color: recheck.down ? Qt.rgba(0, 0, 0, 0.08)
                                 : recheck.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                        }
                        contentItem: Item {
                            Row {
                                id: recheckRow
                                anchors.centerIn: parent
                                spacing: 6
                                Item {
                                    width: 18
                                    height: 18
                                    anchors.verticalCenter: parent.verticalCenter
                                    IconImage {
                                        anchors.fill: parent
                                        visible: !screen.viewModel.refreshing
                                        source: "qrc:/qt/qml/Tamiro/assets/icons/refresh.svg"
                                        sourceSize: Qt.size(18, 18)
                                        color: Theme.textButton
                                    }
                                    BusyIndicator {
                                        objectName: "recheckSpinner"
                                        anchors.fill: parent
                                        padding: 0
                                        visible: screen.viewModel.refreshing
                                        running: visible
                                    }
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "再確認"
                                    color: recheck.enabled ? Theme.textButton : Theme.hintText
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    UpdateDialog {
        id: updateDialog
        objectName: "updateDialog"
        viewModel: screen.viewModel
        visible: screen.viewModel.updating
    }

    Snackbar {
        id: snackbar
    }
}
