import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Tamiro
import "../../widgets"

// One attachment, full window and dark, above the shell: downloaded once into the cache, then
// shown by the preview of its kind (image, PDF, text and source code; anything else offers
// save and share). Open it with attachment_viewer.js's openAttachment(); it destroys itself
// when closed.
Popup {
    id: viewer

    property string fileName
    property string kind
    property string url
    // Made from the three above unless given (tests hand in one of their own).
    property AttachmentViewerState viewModel: null

    function save() {
        if (viewModel && viewModel.ready)
            saveDialog.open()
    }
    function share() {
        if (viewModel && viewModel.ready)
            viewModel.share()
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    dim: false
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onClosed: destroy()

    Component {
        id: stateComponent
        AttachmentViewerState {}
    }
    Component.onCompleted: {
        if (!viewModel)
            viewModel = stateComponent.createObject(viewer, {
                "url": viewer.url, "fileName": viewer.fileName, "kind": viewer.kind })
    }

    Connections {
        target: viewer.viewModel
        function onNotice(text, durationMs) { snackbar.show(text, durationMs) }
    }

    background: Rectangle { color: "black" }

    contentItem: Item {
        ViewerBar {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            title: viewer.fileName
            actionsEnabled: viewer.viewModel ? viewer.viewModel.ready : false
            onBackRequested: viewer.close()
            onSaveRequested: viewer.save()
            onShareRequested: viewer.share()
        }

        Item {
            id: body
            objectName: "viewerBody"
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }

            BusyIndicator {
                objectName: "viewerProgress"
                anchors.centerIn: parent
                palette.dark: "white"
                running: viewer.viewModel ? viewer.viewModel.loading : false
                visible: running
            }
            Text {
                objectName: "viewerError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                visible: viewer.viewModel ? viewer.viewModel.error !== "" : false
                text: "読み込みに失敗しました\n" + (viewer.viewModel ? viewer.viewModel.error : "")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: "#BDBDBD"
                font.pointSize: 13
            }
            Loader {
                id: preview
                objectName: "previewLoader"
                anchors.fill: parent
                active: viewer.viewModel ? viewer.viewModel.ready : false
                sourceComponent: {
                    switch (viewer.viewModel ? viewer.viewModel.previewKind : "") {
                    case "image": return imagePreview
                    case "pdf": return pdfPreview
                    case "text": return textPreview
                    default: return otherPreview
                    }
                }
            }
        }

        Snackbar {
            id: snackbar
            objectName: "viewerSnackbar"
        }
    }

    Component {
        id: imagePreview
        ImagePreview { viewModel: viewer.viewModel }
    }
    Component {
        id: pdfPreview
        PdfPreview { viewModel: viewer.viewModel }
    }
    Component {
        id: textPreview
        TextPreview { viewModel: viewer.viewModel }
    }
    Component {
        id: otherPreview
        OtherPreview {
            onSaveRequested: viewer.save()
            onShareRequested: viewer.share()
        }
    }

    FileDialog {
        id: saveDialog
        title: "保存先を 選択"
        fileMode: FileDialog.SaveFile
        selectedFile: viewer.viewModel ? viewer.viewModel.suggestedSaveUrl : ""
        onAccepted: viewer.viewModel.saveTo(selectedFile)
    }
}
