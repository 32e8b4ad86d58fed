import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"
import "../attachment/attachment_viewer.js" as Viewer

// "/rooms/<id>/files": every file shared in the room; tapping one opens it in the attachment
// viewer.
SideListPage {
    id: root

    property double roomId: 0
    // The application's router, when the shell hands it over; otherwise the one of the
    // application scope is used.
    property var router: null
    property RoomFilesScreenState viewModel: RoomFilesScreenState {
        roomId: root.roomId
    }
    readonly property alias listView: list

    // A file was opened: name, viewer kind (image, pdf, text, code, other), download URL.
    signal attachmentOpened(string name, string kind, string url)

    function navigate(location) {
        if (root.router)
            root.router.go(location)
        else
            ChatSupport.navigate(location)
    }
    // The one place that shows a file: hands it to the attachment viewer.
    function openAttachment(name, kind, url) {
        root.attachmentOpened(name, kind, url)
        Viewer.openViewer(root, name, kind, url)
    }

    objectName: "roomFilesScreen"
    title: "ファイル"
    emptyText: "共有されたファイルはありません"
    listState: viewModel
    onBackRequested: navigate("/rooms/" + root.roomId)

    Connections {
        target: root.viewModel
        function onAttachmentRequested(name, kind, url) { root.openAttachment(name, kind, url) }
    }

    ListView {
        id: list
        objectName: "fileList"
        anchors.fill: parent
        topMargin: 12
        bottomMargin: 12
        leftMargin: 12
        rightMargin: 12
        spacing: 6
        clip: true
        model: root.viewModel.rows
        delegate: AbstractButton {
            id: row
            objectName: "fileRow"
            width: ListView.view.width - 24
            implicitHeight: 60
            hoverEnabled: true
            onClicked: root.viewModel.open(model.attachmentId)
            background: Rectangle {
                radius: Theme.cardRadius
                color: row.hovered ? "#F9FAFB" : "white"
                border.color: Theme.cardBorder
            }
            contentItem: Item {
                IconImage {
                    id: icon
                    objectName: "fileIcon"
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/qt/qml/Tamiro/assets/icons/"
                            + (model.isImage ? "attachment-image" : "attachment-file") + ".svg"
                    sourceSize: Qt.size(26, 26)
                    color: model.isImage ? "#059669" : Theme.secondaryText
                }
                Column {
                    anchors.left: icon.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        objectName: "fileName"
                        width: parent.width
                        text: model.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.text
                        font.pixelSize: 14
                    }
                    Text {
                        objectName: "fileSize"
                        text: model.sizeText
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: 12
                    }
                }
            }
        }
    }
}
