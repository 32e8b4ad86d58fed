import QtQuick
import QtQuick.Controls
import Tamiro

// A text or source file as plain, selectable monospace text, white on near-black, scrolling
// vertically; no highlighting. A file too large to show, or not readable as UTF-8, shows why.
Rectangle {
    id: preview

    property AttachmentViewerState viewModel
    readonly property bool loading: viewModel ? viewModel.textLoading : true
    readonly property string message: viewModel ? viewModel.textMessage : ""

    color: "#121212"

    BusyIndicator {
        objectName: "textProgress"
        anchors.centerIn: parent
        palette.dark: "white"
        running: preview.loading
        visible: running
    }
    Text {
        objectName: "textMessage"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: !preview.loading && preview.message !== ""
        text: preview.message
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "#BDBDBD"
        font.pointSize: 13
    }
    Flickable {
        id: flick
        objectName: "textFlick"
        anchors.fill: parent
        visible: !preview.loading && preview.message === ""
        contentWidth: width
        contentHeight: content.implicitHeight
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        TextEdit {
            id: content
            objectName: "textContent"
            width: flick.width
            padding: 16
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            text: preview.viewModel ? preview.viewModel.text : ""
            color: "white"
            selectionColor: "#3D5AFE"
            font.family: "monospace"
            font.pointSize: 12
            // TextEdit has no line height of its own; the line spacing comes from the font.
        }
    }
}
