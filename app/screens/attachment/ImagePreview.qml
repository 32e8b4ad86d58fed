import QtQuick
import QtQuick.Controls
import Tamiro

// A picture fitted to the view, zoomable up to four times that scale with the mouse wheel or
// a pinch, and pannable once larger than the view.
Item {
    id: preview

    property AttachmentViewerState viewModel
    // 1: the whole picture fits the view.
    property real zoom: 1
    readonly property real maxZoom: 4
    readonly property real fitScale: image.implicitWidth > 0
        ? Math.min(width / image.implicitWidth, height / image.implicitHeight) : 1

    function zoomTo(value, center) {
        const next = Math.max(1, Math.min(maxZoom, value))
        const factor = next / zoom
        zoom = next
        flick.resizeContent(image.implicitWidth * fitScale * next,
                            image.implicitHeight * fitScale * next,
                            center || Qt.point(flick.width / 2, flick.height / 2))
        flick.returnToBounds()
    }

    clip: true

    Flickable {
        id: flick
        objectName: "imageFlick"
        anchors.fill: parent
        contentWidth: image.implicitWidth * preview.fitScale * preview.zoom
        contentHeight: image.implicitHeight * preview.fitScale * preview.zoom
        boundsBehavior: Flickable.StopAtBounds
        // Centred while smaller than the view.
        leftMargin: Math.max(0, (width - contentWidth) / 2)
        topMargin: Math.max(0, (height - contentHeight) / 2)

        Image {
            id: image
            objectName: "previewImage"
            width: flick.contentWidth
            height: flick.contentHeight
            source: preview.viewModel ? preview.viewModel.localFile : ""
            asynchronous: true
            cache: false
            autoTransform: true
            smooth: true
            mipmap: true
        }
    }

    WheelHandler {
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => preview.zoomTo(preview.zoom * Math.pow(1.2, event.angleDelta.y / 120),
                                         Qt.point(point.position.x, point.position.y))
    }
    PinchHandler {
        id: pinch
        target: null
        property real startZoom: 1
        onActiveChanged: if (active) startZoom = preview.zoom
        onActiveScaleChanged: preview.zoomTo(startZoom * activeScale, centroid.position)
    }

    BusyIndicator {
        objectName: "imageProgress"
        anchors.centerIn: parent
        palette.dark: "white"
        running: image.status === Image.Loading
        visible: running
    }
    Text {
        objectName: "imageError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: image.status === Image.Error
        text: visible ? "画像を 表示できません: " + preview.viewModel.imageErrorText() : ""
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "#BDBDBD"
        font.pointSize: 13
    }
}
