import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// The download of an update: its status, a bar (indeterminate while nothing has arrived) with
// the percentage under it, and "キャンセル". Clicking beside it does not close it.
Dialog {
    id: dialog

    property VersionCheckScreenState viewModel

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 20
    topPadding: 8

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
    }
    header: Row {
        spacing: 8
        leftPadding: 20
        rightPadding: 20
        topPadding: 20
        bottomPadding: 4
        IconImage {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/qt/qml/Tamiro/assets/icons/update.svg"
            sourceSize: Qt.size(22, 22)
            color: Theme.accent
        }
        Text {
            objectName: "updateDialogTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: (dialog.viewModel ? dialog.viewModel.latestVersion : "") + " にアップデート"
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 17
            font.bold: true
        }
    }
    contentItem: Column {
        spacing: 12
        Text {
            objectName: "updateStatus"
            width: 360
            text: dialog.viewModel ? dialog.viewModel.statusText : ""
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        ProgressBar {
            objectName: "updateProgress"
            width: 360
            from: 0
            to: 1
            indeterminate: !dialog.viewModel || dialog.viewModel.progress === 0
            value: dialog.viewModel ? Math.max(0, Math.min(1, dialog.viewModel.progress)) : 0
        }
        Text {
            objectName: "updatePercent"
            width: 360
            horizontalAlignment: Text.AlignRight
            text: dialog.viewModel ? dialog.viewModel.percentText : ""
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 12
        }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        rightPadding: 20
        bottomPadding: 16
        DialogButton {
            objectName: "updateCancelButton"
            text: "キャンセル"
            onClicked: dialog.viewModel.cancelUpdate()
        }
    }
}
