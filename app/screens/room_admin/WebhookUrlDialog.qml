import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// A webhook's URL: its name, what the URL is for, the URL in a selectable monospace box, and
// "コピー" (the dialog stays open) and "閉じる". The service keeps only a hash of the token, so
// the whole URL exists only in the answer that issued it; later the list shows it masked.
Dialog {
    id: dialog

    property string name
    property string url
    // True right after issuing: the last chance to copy the whole URL.
    property bool justIssued: false

    signal copyRequested()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    width: Math.min(520, parent ? parent.width - 48 : 520)
    padding: 20
    topPadding: 8
    title: "Webhook URL"

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
    }
    header: Text {
        objectName: "dialogTitle"
        text: dialog.title
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 17
        font.bold: true
        leftPadding: 20
        topPadding: 20
        bottomPadding: 4
    }
    contentItem: Column {
        spacing: 10
        Text {
            objectName: "webhookUrlName"
            width: parent.width
            text: "名前: " + dialog.name
            color: Theme.text
            font.pixelSize: 14
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        Text {
            objectName: "webhookUrlNote"
            width: parent.width
            text: "この URL に POST すると ルーム に メッセージが 投稿されます。\n"
                  + (dialog.justIssued ? "この URL は 今だけ 表示されます。閉じる前に コピーしてください。"
                                       : "URL の 全体は 発行した 時にだけ 表示されます。")
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Rectangle {
            width: parent.width
            height: urlText.implicitHeight + 20
            radius: 6
            color: Theme.pageBackground
            border.color: Theme.cardBorder
            TextEdit {
                id: urlText
                objectName: "webhookUrlText"
                x: 10
                y: 10
                width: parent.width - 20
                text: dialog.url
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                font.family: "monospace"
                font.pixelSize: 13
                color: Theme.text
            }
        }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        rightPadding: 20
        bottomPadding: 16
        topPadding: 4
        DialogButton {
            objectName: "closeUrlButton"
            text: "閉じる"
            onClicked: dialog.close()
        }
        SheetButton {
            objectName: "copyUrlButton"
            implicitHeight: 36
            text: "コピー"
            iconName: "copy"
            onClicked: dialog.copyRequested()
        }
    }
}
