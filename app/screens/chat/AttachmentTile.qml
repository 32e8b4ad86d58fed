import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// One attachment of a message. Images are fetched with the user's token and shown up to
// 360 x 320; every other kind is a card with the kind's icon and colours, the name, the size
// and, for the author's own messages, a delete button that asks first.
Item {
    id: tile

    property var attachment: ({})
    property bool canDelete: false
    readonly property bool isImage: attachment.kind === "image"
    readonly property string iconBackground: attachment.iconBackground !== undefined
        ? attachment.iconBackground : "#E3E8EA"

    signal opened()
    signal deleteConfirmed()

    implicitWidth: shape.item ? shape.item.width : 0
    implicitHeight: shape.item ? shape.item.height : 0

    // Only the shape of this attachment's kind is created.
    Loader {
        id: shape
        sourceComponent: tile.isImage ? imageShape : cardShape
    }

    Component {
        id: imageShape
        Rectangle {
            id: imageBox
            objectName: "imageTile"
            readonly property size natural: image.status === RemoteImage.Ready
                ? image.imageSize : Qt.size(0, 0)
            readonly property real fit: natural.width > 0
                ? Math.min(1, 360 / natural.width, 320 / natural.height) : 1
            width: image.status === RemoteImage.Ready ? Math.max(1, natural.width * fit) : 360
            height: image.status === RemoteImage.Ready ? Math.max(1, natural.height * fit)
                  : image.status === RemoteImage.Error ? 120 : 160
            radius: 8
            color: image.status === RemoteImage.Error ? "#E3E8EA"
                 : image.status === RemoteImage.Ready ? "transparent" : "#F5F7F8"
            border.color: Theme.cardBorder
            border.width: 1

            RemoteImage {
                id: image
                objectName: "authorizedImage"
                anchors.fill: parent
                anchors.margins: 1
                radius: 8
                fillMode: RemoteImage.Fit
                authorized: true
                // Decoded no larger than the tile can show it.
                sourceSize: Qt.size(360 * Screen.devicePixelRatio, 320 * Screen.devicePixelRatio)
                source: tile.attachment.url || ""
            }
            BusyIndicator {
                objectName: "imageProgress"
                anchors.centerIn: parent
                width: 32
                height: 32
                running: visible
                visible: image.status !== RemoteImage.Ready
                         && image.status !== RemoteImage.Error
            }
            IconImage {
                objectName: "brokenImage"
                anchors.centerIn: parent
                visible: image.status === RemoteImage.Error
                source: "qrc:/qt/qml/Tamiro/assets/icons/chat-broken-image.svg"
                sourceSize: Qt.size(32, 32)
                color: Theme.secondaryText
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: tile.opened()
            }
        }
    }

    Component {
        id: cardShape
        Rectangle {
            id: card
            objectName: "fileTile"
            width: Math.min(480, tile.width)
            height: 60
            radius: 8
            color: hover.hovered ? "#EEF1F2" : "#F5F7F8"

            Rectangle {
                id: kindBox
                objectName: "kindBox"
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 8
                color: tile.iconBackground
                IconImage {
                    objectName: "kindIcon"
                    anchors.centerIn: parent
                    source: "qrc:/qt/qml/Tamiro/assets/icons/" + (tile.attachment.icon || "attachment-file") + ".svg"
                    sourceSize: Qt.size(22, 22)
                    color: tile.attachment.iconColor || "#5C6E72"
                }
            }
            Column {
                anchors.left: kindBox.right
                anchors.leftMargin: 10
                anchors.right: trailing.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "attachmentName"
                    width: parent.width
                    text: tile.attachment.name || ""
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 13
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "attachmentSize"
                    visible: (tile.attachment.size || 0) > 0
                    text: tile.attachment.sizeText || ""
                    textFormat: Text.PlainText
                    color: Theme.secondaryText
                    font.pixelSize: 11
                }
            }
            Row {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                IconImage {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Tamiro/assets/icons/chat-download.svg"
                    sourceSize: Qt.size(20, 20)
                    color: Theme.secondaryText
                }
                ActIcon {
                    objectName: "attachmentDelete"
                    visible: tile.canDelete
                    iconName: "chat-close"
                    tooltip: "削除"
                    onClicked: tile.askDelete()
                }
            }
            HoverHandler {
                id: hover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: tile.opened()
            }
        }
    }

    Component {
        id: confirmComponent
        ConfirmDialog {
            objectName: "attachmentDeleteDialog"
            title: "添付を削除しますか?"
            message: "「" + tile.attachment.name + "」を削除します。 この操作は元に戻せません。"
            confirmText: "削除"
            onConfirmed: tile.deleteConfirmed()
            onClosed: destroy()
        }
    }

    function askDelete() {
        const dialog = confirmComponent.createObject(tile)
        dialog.open()
        return dialog
    }
}
