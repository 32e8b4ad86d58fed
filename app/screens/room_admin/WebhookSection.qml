import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// The room's incoming webhooks: issue one by name (its URL is shown at once), list them with
// who made them and when they were last used, show or copy a URL, delete one.
Column {
    id: section

    property double roomId: 0
    property WebhookSectionState viewModel: WebhookSectionState {
        roomId: section.roomId
    }

    signal notice(string text, int durationMs)

    spacing: 8

    Connections {
        target: section.viewModel
        function onNotice(text, durationMs) { section.notice(text, durationMs) }
        function onCreated(webhook) {
            nameField.clear()
            urlDialog.showWebhook(webhook, true)
        }
    }

    Row {
        spacing: 6
        SheetIcon { iconName: "webhook"; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "外部投稿用 Webhook"
            color: Theme.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
    Text {
        width: parent.width
        text: "CI / 監視ツール などから この URL に POST すると、 ルーム に bot として 投稿されます。\n形式は Slack Incoming Webhook 互換 ( JSON: { \"text\": \"...\" } ) 。"
        color: Theme.secondaryText
        font.pixelSize: 12
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    Item {
        width: parent.width
        height: nameField.implicitHeight
        SheetTextField {
            id: nameField
            objectName: "webhookNameField"
            anchors.left: parent.left
            anchors.right: issueButton.left
            anchors.rightMargin: 8
            placeholderText: "Webhook 名 ( 例: Jenkins, Sentry )"
            maximumLength: 80
            enabled: !section.viewModel.creating
            onAccepted: section.viewModel.create(text)
        }
        SheetButton {
            id: issueButton
            objectName: "issueButton"
            anchors.right: parent.right
            text: "発行"
            iconName: "add"
            busy: section.viewModel.creating
            enabled: !section.viewModel.creating
            onClicked: section.viewModel.create(nameField.text)
        }
    }

    BusyIndicator {
        objectName: "webhookProgress"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 24
        height: 24
        visible: section.viewModel.loading
        running: visible
    }
    Text {
        objectName: "webhookError"
        width: parent.width
        visible: !section.viewModel.loading && section.viewModel.errorText !== ""
        text: "取得失敗: " + section.viewModel.errorText
        color: Theme.danger
        font.pixelSize: 12
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    Text {
        objectName: "webhookEmpty"
        visible: !section.viewModel.loading && section.viewModel.errorText === ""
                 && section.viewModel.webhooks.length === 0
        text: "まだ Webhook は ありません。"
        color: Theme.secondaryText
        font.pixelSize: 12
    }
    Repeater {
        model: section.viewModel.loading || section.viewModel.errorText !== "" ? [] : section.viewModel.webhooks
        Rectangle {
            required property var modelData
            objectName: "webhookRow"
            width: section.width
            height: Math.max(48, texts.implicitHeight + 16)
            radius: 8
            border.color: Theme.cardBorder
            border.width: 1
            Column {
                id: texts
                anchors { left: parent.left; right: buttons.left; verticalCenter: parent.verticalCenter }
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                spacing: 2
                Text {
                    width: parent.width
                    text: modelData.name
                    color: Theme.text
                    font.pixelSize: 14
                    font.bold: true
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "webhookUsage"
                    width: parent.width
                    text: modelData.createdBy + " 作成・最終利用: " + modelData.lastUsed
                    color: Theme.secondaryText
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                ActIcon {
                    objectName: "showUrlButton"
                    iconName: "link"
                    tooltip: "URL を 表示 / コピー"
                    onClicked: urlDialog.showWebhook(modelData, false)
                }
                ActIcon {
                    objectName: "deleteWebhookButton"
                    iconName: "chat-delete"
                    danger: true
                    tooltip: "削除"
                    onClicked: {
                        deleteConfirm.webhookId = modelData.webhookId
                        deleteConfirm.message = section.viewModel.deleteQuestion(modelData.name)
                        deleteConfirm.open()
                    }
                }
            }
        }
    }

    WebhookUrlDialog {
        id: urlDialog
        objectName: "webhookUrlDialog"
        // After issuing one, the list is read again once its URL has been seen.
        property bool reloadOnClose: false
        function showWebhook(webhook, issued) {
            name = webhook.name
            url = webhook.url
            justIssued = issued
            reloadOnClose = issued
            open()
        }
        onCopyRequested: section.viewModel.copyUrl(url)
        onClosed: {
            if (reloadOnClose)
                section.viewModel.load()
            reloadOnClose = false
        }
    }

    ConfirmDialog {
        id: deleteConfirm
        objectName: "deleteWebhookConfirm"
        property var webhookId: 0
        title: "Webhook を 削除しますか?"
        confirmText: "削除する"
        onConfirmed: section.viewModel.remove(webhookId)
    }
}
